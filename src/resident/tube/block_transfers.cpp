#include "resident/tube/block_transfers.h"

#include <algorithm>
#include <cstring>

#include "resident/tube/framing.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint8_t kOsfileRequest = 0x14;
constexpr char kPcmem[] = "PCMEM:";
constexpr int kPcmemName = 20;
constexpr int kOsfileBlock = 16;
constexpr uint8_t kLoadReason = 0xFF, kSaveReason = 0x00;
// What the coprocessor's OSFILE gets back in A.
constexpr uint8_t kAnswerDone = 1, kAnswerLoadTooLong = 0x0A, kAnswerSaveTooLong = 0x0B;

constexpr int kNotIdleToCopro = -533, kNotIdleFromCopro = -534;
constexpr int kBlockOutsideSegment = -1;

constexpr uint32_t kWindow = 0x10000;

using BlockMove = int (*)(Zembrin&, uint16_t, uint16_t, uint16_t, uint16_t);

int link_failed(Zembrin& z, int result) {
  z.core.tubestate = kTubeFailed;
  return result;
}

// PC memory of any length from seg:off, a 64 KB window at a time; a whole window goes as a
// count of 0.
int move_windows(Zembrin& z, BlockMove move, uint16_t seg, uint16_t off, uint32_t length) {
  while (length != 0) {
    const uint32_t n = std::min<uint32_t>(length, kWindow - off);
    if (const int rc = move(z, z.tube.reg3_status, seg, off, static_cast<uint16_t>(n)); rc != 0)
      return rc;
    length -= n;
    seg = static_cast<uint16_t>(seg + kWindow / 16);
    off = 0;
  }
  return 0;
}

// The data of an open transfer, unless there is none to move, then the release.
int move_and_release(Zembrin& z, BlockMove move, uint16_t seg, uint16_t off, uint32_t length) {
  const int rc = length != 0 ? move_windows(z, move, seg, off, length) : 0;
  return release_transfer(z, rc);
}

// The answer to the coprocessor's OSFILE: A, then the control block.
int answer_osfile(Zembrin& z, uint8_t a, const uint8_t* block) {
  if (const int rc = wr_reg2(z, a); rc != 0) return rc;
  return wr_parms_reg2(z, block, kOsfileBlock);
}

int pcmem_load(Zembrin& z, uint8_t* block, uint16_t seg, uint16_t off, uint32_t length) {
  uint32_t accepted = 0, load = 0;
  get_qbyte(block, 4, -1, &accepted);
  get_qbyte(block, 12, -1, &load);
  const bool too_long = accepted < length;
  if (init_reg3_transfer(z, load) != 0) return link_failed(z, kBlkLinkFailed);
  if (move_and_release(z, wrablk, seg, off, too_long ? 0 : length) != 0)
    return link_failed(z, kBlkLinkFailed);
  qbyte(block, 4, -1, length);
  if (answer_osfile(z, too_long ? kAnswerLoadTooLong : kAnswerDone, block) != 0)
    return link_failed(z, kBlkLinkFailed);
  return too_long ? kBlkTooLongForCopro : kBlkDone;
}

int pcmem_save(Zembrin& z, const uint8_t* block, uint32_t* count, uint16_t seg, uint16_t off,
               uint32_t capacity) {
  uint32_t end = 0, start = 0;
  get_qbyte(block, 0, -1, &end);
  get_qbyte(block, 4, -1, &start);
  const uint32_t length = end > start ? end - start : 0;
  const bool too_long = length > capacity;
  if (init_reg3_receive(z, start) != 0) return link_failed(z, kBlkLinkFailed);
  if (move_and_release(z, rdablk, seg, off, too_long ? 0 : length) != 0)
    return link_failed(z, kBlkLinkFailed);
  if (answer_osfile(z, too_long ? kAnswerSaveTooLong : kAnswerDone, block) != 0)
    return link_failed(z, kBlkLinkFailed);
  *count = length;
  return too_long ? kBlkTooLongForPc : kBlkDone;
}

bool fits_segment(uint16_t off, uint32_t count) {
  return count <= kWindow && off + count <= kWindow;
}

// One block with no request behind it: the header already sent (`header` its result), the
// data, the release. A card that stops answering leaves the link failed.
int client_block(Zembrin& z, int header, BlockMove move, uint16_t seg, uint16_t off,
                 uint32_t count) {
  const int rc = header != 0 ? header : move_and_release(z, move, seg, off, count);
  return rc != 0 ? link_failed(z, rc) : 0;
}

}  // namespace

int blktrans(Zembrin& z, uint32_t* count, int wait, int direction, uint16_t seg, uint16_t off,
             uint32_t length) {
  if (z.core.tubestate != kTubeIdle) return kBlkNotIdle;
  if (!reg_has_data(z, z.tube.reg2_status)) {
    if (!wait) return kBlkNoRequest;
    // The client asked to wait for the coprocessor program's OSFILE, however long it takes.
    while (!reg_has_data(z, z.tube.reg2_status)) {
    }
  }
  if (z.pc.inp(z.tube.reg2_data) != kOsfileRequest) return link_failed(z, kBlkNotOsfile);
  uint8_t block[kOsfileBlock];
  int received = 0;
  char name[kPcmemName];
  if (rd_parms_reg2(z, block, kOsfileBlock, &received) != 0 ||
      rdstr_reg2(z, name, sizeof name) != 0)
    return link_failed(z, kBlkLinkFailed);
  if (strcmp(name, kPcmem) != 0) return link_failed(z, kBlkNotPcmem);
  const int reason = rd_reg2(z);
  if (reason < 0) return link_failed(z, kBlkLinkFailed);
  if (reason != (direction == kBlkLoad ? kLoadReason : kSaveReason))
    return link_failed(z, kBlkWrongReason);
  return direction == kBlkLoad ? pcmem_load(z, block, seg, off, length)
                               : pcmem_save(z, block, count, seg, off, length);
}

int asy_blk_read(Zembrin& z, uint16_t seg, uint16_t off, uint32_t count, uint32_t address) {
  if (z.core.tubestate != kTubeIdle) return kNotIdleToCopro;
  // Refused before the header: a transfer left open would hold the card for ever.
  if (!fits_segment(off, count)) return kBlockOutsideSegment;
  return client_block(z, init_reg3_transfer(z, address), wrablk, seg, off, count);
}

int asy_blk_write(Zembrin& z, uint16_t seg, uint16_t off, uint32_t count, uint32_t address) {
  if (z.core.tubestate != kTubeIdle) return kNotIdleFromCopro;
  if (!fits_segment(off, count)) return kBlockOutsideSegment;
  return client_block(z, init_reg3_receive(z, address), rdablk, seg, off, count);
}

}  // namespace resident
