// Memory blocks between a PC client program and coprocessor memory on register 3: handed over
// when the coprocessor loads or saves the pseudo-file "PCMEM:" with OSFILE, or moved on the
// client's own initiative while the coprocessor program stands ready for them.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// Results of `blktrans`, which the client gets in AX.
enum : int {
  kBlkDone = 0,
  kBlkNoRequest = 0x02,        // nothing on register 2 and no waiting asked for
  kBlkLinkFailed = 0x11,       // a register time-out, or a name too long, on the way
  kBlkNotOsfile = 0x12,        // the request was not OSFILE
  kBlkNotPcmem = 0x13,         // the name was not "PCMEM:"
  kBlkNotIdle = 0x14,          // the link was busy or failed
  kBlkTooLongForCopro = 0x15,  // load: more PC data than the coprocessor takes; none sent
  kBlkWrongReason = 0x16,      // not the OSFILE load (FFh) or save (00h) expected
  kBlkTooLongForPc = 0x17,     // save: more data than the PC buffer holds; none taken
};

// Directions of `blktrans`, seen from the coprocessor.
enum : int {
  kBlkSave = 0,  // the coprocessor saves into the PC buffer
  kBlkLoad = 1,  // the coprocessor loads the PC data
};

// Serves one OSFILE on "PCMEM:" with the PC memory at seg:off, of `length` bytes for a load
// or room for that many for a save, in pieces that never cross a 64 KB boundary. `count` gets
// the number of bytes the coprocessor saved (also when they did not fit); a load leaves it.
int blktrans(Zembrin& z, uint32_t* count, int wait, int direction, uint16_t seg, uint16_t off,
             uint32_t length);

// PC memory at seg:off into coprocessor memory at `address`, and back: at most 65,536 bytes
// and never past the end of the segment; a count of 0 opens and releases a transfer that
// carries nothing. 0; -533 or -534 when the link is not idle; -1 for a
// block that does not fit its segment (nothing is sent); -526 when the card stopped answering,
// which leaves the link failed.
int asy_blk_read(Zembrin& z, uint16_t seg, uint16_t off, uint32_t count, uint32_t address);
int asy_blk_write(Zembrin& z, uint16_t seg, uint16_t off, uint32_t count, uint32_t address);

}  // namespace resident
