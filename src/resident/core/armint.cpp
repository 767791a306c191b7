/*
 * Dispatches a client's interrupt call to one of a table of functions, using the number in AX as
 * the index. Each handler takes its other inputs from the saved register frame and leaves its
 * result code in AX of the same frame, so the frame is the whole interface between client and
 * handler. The handlers here are mostly thin: they turn registers into arguments for the card,
 * queue and transfer routines, then turn the outcome into a client code. What lasts between calls,
 * such as the keyboard queue and the tube state, lives in the Zembrin object.
 */
#include "resident/core/armint.h"

#include "resident/core/card.h"
#include "resident/core/connect.h"
#include "resident/core/init.h"
#include "resident/core/keys.h"
#include "resident/display/messages.h"
#include "resident/display/queue.h"
#include "resident/frame.h"
#include "resident/tube/block_transfers.h"
#include "resident/tube/errors.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint16_t kStderr = 2;
constexpr size_t kErrorTextBytes = 512;

using ClientFunction = void (*)(Zembrin&, Frame&);

void armint_zembrin(Zembrin& z, Frame& f) {
  version_printf(z);
  const int r = init_all(z);
  // The missing card is tested before the general failure, so that the client gets its own code
  // and a message with the port address.
  if (r == kNoCard) {
    z.pc.printf(kStderr, "%s: Cannot detect ARM card at port address %x hex.\n", kLabel,
                port_base(z));
    z.pc.printf(kStderr, "%s: Check installation.\n", kLabel);
    f.set(kFrameAx, kArmNoCard);
    return;
  }
  if (r != 0) {
    z.pc.printf(kStderr, "%s: Initialisation failed.  Software failure.\n", kLabel);
    f.set(kFrameAx, kArmInitFailed);
    return;
  }
  // A 0 from free_ints is reported as an earlier illegal disconnect. It is only a warning, and the
  // reset below still decides the result.
  if (free_ints(z) == 0)
    z.pc.printf(kStderr, "%s: WARNING:  An illegal disconnect has previously occured.\n", kLabel);
  f.set(kFrameAx, noisey_printf_reset_parasite(z, kPowerOnReset) != 0 ? kArmInitFailed : kArmOk);
}

void armint_reset(Zembrin& z, Frame& f) {
  f.set(kFrameAx, silent_reset_parasite(z, kSoftReset) != 0 ? kArmNoCard : kArmOk);
}

// Reports what is waiting and leaves it for another call to take. A character outranks a request,
// so a client that polls is told to fetch output first. A read already pending in tubestate counts
// as a request even when register 2 has no data.
void armint_poll(Zembrin& z, Frame& f) {
  if (reg1_has_data(z))
    f.set(kFrameAx, kArmCharWaiting);
  else if (z.core.tubestate == kTubeReadPending || reg2_has_data(z))
    f.set(kFrameAx, kArmRequestPending);
  else
    f.set(kFrameAx, kArmOk);
}

// Puts the key from BL in the queue. A full queue is reported to the client at once instead of
// waiting for room, and the key is then not stored.
void armint_rdch(Zembrin& z, Frame& f) {
  Queue& kb = z.devices.kb_que;
  if (kb.q_full || kb.q_free == 0) {
    f.set(kFrameAx, kArmKeyboardFull);
    return;
  }
  fill_queue(z, kb, f.low(kFrameBx));
  f.set(kFrameAx, kArmOk);
}

// Does not wait for output: with nothing in register 1, AX gets kArmNoChar and BX keeps the
// client's value.
void armint_wrch(Zembrin& z, Frame& f) {
  if (!reg1_has_data(z)) {
    f.set(kFrameAx, kArmNoChar);
    return;
  }
  f.set(kFrameBx, reg1_take(z));
  f.set(kFrameAx, kArmOk);
}

// The dispatcher runs only inside a call: the entry answers the busy query itself.
void armint_busy(Zembrin& /*z*/, Frame& f) {
  f.set(kFrameAx, 1);
}

// An event message is four bytes that must not be split by the timer's own events.
void armint_event(Zembrin& z, Frame& f) {
  // The order on the wire is a zero, then CL, BL and DL, which is not the order of the registers.
  const uint8_t message[] = {0, f.low(kFrameCx), f.low(kFrameBx), f.low(kFrameDx)};
  z.pc.disable();
  int r = 0;
  for (const uint8_t b : message)
    if ((r = wr_reg1(z, b)) != 0) break;
  // A failed write leaves the loop by break and not by return, so interrupts come back on in that
  // case too. The first failure stays in r, and the remaining bytes are not sent.
  z.pc.enable();
  f.set(kFrameAx, r != 0 ? kArmEventTimeout : kArmOk);
}

void armint_error(Zembrin& z, Frame& f) {
  char text[kErrorTextBytes];
  // The text lies in the client's memory at DS:DX, so it is brought into a local buffer, with the
  // buffer's size as the limit, before it is sent.
  copy_far_string(z, text, sizeof text, f.get(kFrameDs), f.get(kFrameDx));
  const int r = send_error(z, 0, f.low(kFrameBx), text);
  f.set(kFrameAx, r != 0 ? kArmErrorFailed : kArmOk);
}

void armint_port(Zembrin& z, Frame& f) {
  f.set(kFrameAx, set_base_address(z, f.get(kFrameDx)) != 0 ? kArmBadPort : kArmOk);
}

// Functions 5 and 6 wait for the coprocessor's OSFILE on "PCMEM:".
void armint_loadm(Zembrin& z, Frame& f) {
  // CX and BX together hold the 32-bit count. The code from blktrans goes to AX as it is, without
  // being folded into one of the kArm codes.
  uint32_t count = f.pair(kFrameCx, kFrameBx);
  f.set(kFrameAx, static_cast<uint16_t>(blktrans(z, &count, 1, kBlkLoad, f.get(kFrameDs),
                                                 f.get(kFrameDx), f.pair(kFrameCx, kFrameBx))));
}

void armint_savem(Zembrin& z, Frame& f) {
  uint32_t count = f.pair(kFrameCx, kFrameBx);
  f.set(kFrameAx, static_cast<uint16_t>(blktrans(z, &count, 1, kBlkSave, f.get(kFrameDs),
                                                 f.get(kFrameDx), f.pair(kFrameCx, kFrameBx))));
  // blktrans can change count through the pointer, and the client gets it back in CX and BX.
  // armint_loadm leaves those registers as they came.
  f.set_pair(kFrameCx, kFrameBx, count);
}

void armint_send(Zembrin& z, Frame& f) {
  // DS:DX, the count in CX and BX, and the pair in ES and SI are read the same way by armint_recv.
  // Any failure becomes kArmBlockFailed.
  const int r = asy_blk_read(z, f.get(kFrameDs), f.get(kFrameDx), f.pair(kFrameCx, kFrameBx),
                             f.pair(kFrameEs, kFrameSi));
  f.set(kFrameAx, r != 0 ? kArmBlockFailed : kArmOk);
}

void armint_recv(Zembrin& z, Frame& f) {
  const int r = asy_blk_write(z, f.get(kFrameDs), f.get(kFrameDx), f.pair(kFrameCx, kFrameBx),
                              f.pair(kFrameEs, kFrameSi));
  f.set(kFrameAx, r != 0 ? kArmBlockFailed : kArmOk);
}

// The position in the table is the function number clients pass, so entries must not be reordered.
// Too few entries for kClientFunctions would leave null pointers at the end, which the range check
// in armintrout would let through.
constexpr ClientFunction kFunctions[client::kClientFunctions] = {
    armint_zembrin,  // 0  ZEMBRIN
    armint_world,    // 1  ARMWORLD
    armint_type,     // 2  ARMTYPE
    armint_reset,    // 3  ARMRESET
    armint_keys,     // 4  ARMKEYS
    armint_loadm,    // 5  ARMLOADM
    armint_savem,    // 6  ARMSAVEM
    armint_run,      // 7  ARMRUN
    armint_serve,    // 8  ARMSERVE
    armint_poll,     // 9  ARMPOLL
    armint_exec,     // 10 ARMEXEC
    armint_rdch,     // 11 ARMRDCH
    armint_wrch,     // 12 ARMWRCH
    armint_send,     // 13 ARMSEND
    armint_recv,     // 14 ARMRECV
    armint_busy,     // 15 ARMBUSY
    armint_event,    // 16 ARMEVENT
    armint_error,    // 17 ARMERROR
    armint_port,     // 18 ARMPORT
};

// Writes to the debug handle in z.core.stddebug, unlike the error messages, which go to kStderr.
// It runs before the dispatch, so the AX shown is still the function number.
void monitor_call(Zembrin& z, const Frame& f) {
  const uint16_t out = z.core.stddebug;
  z.pc.printf(out, "ARMINT called with registers:\n");
  z.pc.printf(out, "  (ax bx cx dx si di bp ds es) = (%x %x %x %x %x %x %x %x %x)\n",
              f.get(kFrameAx), f.get(kFrameBx), f.get(kFrameCx), f.get(kFrameDx), f.get(kFrameSi),
              f.get(kFrameDi), f.get(kFrameBp), f.get(kFrameDs), f.get(kFrameEs));
}

}  // namespace

void armintrout(Zembrin& z, Frame& frame) {
  if (z.core.armint_debug_flag) monitor_call(z, frame);
  // Read before the call, because the handler overwrites AX with its result.
  const uint16_t fn = frame.get(kFrameAx);
  // The number is unsigned, so this one comparison keeps the index inside the table.
  if (fn >= client::kClientFunctions) {
    z.pc.printf(kStderr, "%s: Unknown function number (0x%x).\n", kLabel, fn);
    frame.set(kFrameAx, kArmUnknownFunction);
    return;
  }
  kFunctions[fn](z, frame);
}

}  // namespace resident
