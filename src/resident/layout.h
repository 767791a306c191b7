// The resident image's data segment: where its buffers live in PC memory, so that the far
// pointers it hands to DOS, the BIOS and its clients mean what they mean on a PC.
#pragma once

#include <cstdint>

namespace resident::layout {

// The C library's stdio buffer (pc::Process uses the first 512 bytes).
constexpr uint16_t kStdio = 0x0000;
constexpr uint16_t kStdioSize = 0x0200;
// Names handed to DOS (two, for rename), 128 bytes each.
constexpr uint16_t kDosName1 = 0x0200;
constexpr uint16_t kDosName2 = 0x0280;
constexpr uint16_t kDosNameSize = 0x0080;
// The disk transfer area for find first / find next.
constexpr uint16_t kDta = 0x0300;
constexpr uint16_t kDtaSize = 0x0040;
// Small DOS and BIOS transfer buffers (file I/O of a few bytes, ARMREG.DAT, etc.).
constexpr uint16_t kIoBuffer = 0x0340;
constexpr uint16_t kIoBufferSize = 0x00C0;
// `pc_scratch_block`: where the coprocessor's PC-interrupt calls point DS:DX.
constexpr uint16_t kPcScratch = 0x0400;
constexpr uint16_t kPcScratchSize = 0x0100;
// The filing system's own DOS transfers: a file header (35 bytes) and single bytes.
constexpr uint16_t kFileHeader = 0x0500;
constexpr uint16_t kFileHeaderSize = 0x0024;
constexpr uint16_t kFileByte = 0x0524;
// Free for further static buffers of the subsystems: add named constants here.
// The byte the printer and serial handles read and write.
constexpr uint16_t kDeviceByte = 0x0526;
// A message's spool copy on its way to the spool file.
constexpr uint16_t kSpoolText = 0x0528;
constexpr uint16_t kSpoolTextSize = 0x0200;
constexpr uint16_t kStaticFree = 0x0728;
constexpr uint16_t kStaticEnd = 0x1000;
// `m_malloc_space`: the private heap.
constexpr uint16_t kHeap = 0x1000;
constexpr uint16_t kHeapSize = 43500;
// The resident stack, 5,120 bytes ending at the top of the data segment.
constexpr uint16_t kStackSize = 5120;
constexpr uint32_t kDataBytes = ((uint32_t{kHeap} + kHeapSize + kStackSize + 15) / 16) * 16;
constexpr uint16_t kStackBase = static_cast<uint16_t>(kDataBytes - kStackSize);
// The code segment: room for the saved context that the interrupt entry reads through CS,
// then the entry itself.
constexpr uint32_t kCodeBytes = 0xC000;
constexpr uint16_t kContext = 0x0000;
constexpr uint16_t kArmintdis = 0x0100;
// The timer hook and the empty break handler, installed while the coprocessor is served.
constexpr uint16_t kClockTick = 0x0110;
constexpr uint16_t kBreakIret = 0x0118;

// The words at kContext: the resident context `saveregs` records, then the entry's own.
namespace context {
constexpr uint16_t kDs = kContext + 0;
constexpr uint16_t kEs = kContext + 2;
constexpr uint16_t kSs = kContext + 4;
constexpr uint16_t kSp = kContext + 6;
constexpr uint16_t kBp = kContext + 8;
constexpr uint16_t kCallerSs = kContext + 10;
constexpr uint16_t kCallerSp = kContext + 12;
constexpr uint16_t kBusy = kContext + 14;
constexpr uint16_t kFrame = kContext + 16;
}  // namespace context

static_assert(kDataBytes <= 0x10000, "the data segment must fit the small model");
static_assert(kHeap >= kStaticEnd, "static buffers overlap the heap");

}  // namespace resident::layout
