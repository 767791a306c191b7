// The BIOS data area at 0040:0000: the fields the video, keyboard and serial services keep.
#pragma once

#include <cstdint>

namespace pc::bda {

constexpr uint16_t kSeg = 0x0040;

constexpr uint16_t kComBase = 0x0000;  // four serial port base addresses
constexpr uint16_t kShiftFlags = 0x0017;
constexpr uint16_t kKbHead = 0x001A;
constexpr uint16_t kKbTail = 0x001C;
constexpr uint16_t kKbBuffer = 0x001E;
constexpr uint16_t kKbBufferEnd = 0x003E;
constexpr uint16_t kVideoMode = 0x0049;
constexpr uint16_t kColumns = 0x004A;
constexpr uint16_t kPageSize = 0x004C;
constexpr uint16_t kPageOffset = 0x004E;
constexpr uint16_t kCursorPos = 0x0050;  // eight words, column low, row high
constexpr uint16_t kCursorShape = 0x0060;
constexpr uint16_t kActivePage = 0x0062;
constexpr uint16_t kCrtcPort = 0x0063;
constexpr uint16_t kModeControl = 0x0065;
constexpr uint16_t kKbStart = 0x0080;
constexpr uint16_t kKbEnd = 0x0082;
constexpr uint16_t kRowsMinus1 = 0x0084;
constexpr uint16_t kCharHeight = 0x0085;
constexpr uint16_t kVideoControl = 0x0087;  // bit 7: the last mode set kept the screen

// Shift-state bits at 0040:0017.
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;
constexpr uint8_t kHeldKeys = kRightShift | kLeftShift | kCtrl | kAlt;

}  // namespace pc::bda
