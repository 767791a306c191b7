/*
 * Hooks the client interrupt and carries each call over to the resident's own stack and back.
 * Installation stores the resident's segments and stack pointer as words in the code segment, then
 * points the vector at the entry. The entry reads those words, builds a frame of the caller's
 * registers, passes it to armintrout and loads the registers from the frame again. One busy word,
 * set for the length of a call, keeps a second call from reusing the stack and the saved caller
 * SS:SP.
 */
#include "resident/core/install.h"

#include "client/client.h"
#include "resident/core/armint.h"
#include "resident/display/messages.h"
#include "resident/frame.h"
#include "resident/layout.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint16_t kStderr = 2;
// Below the resident context's SP the entry leaves this much before its frame.
constexpr uint16_t kEntryGap = 50;

uint16_t cs_word(Zembrin& z, uint16_t off) {
  return z.pc.mem().read16(z.pc.cs(), off);
}
void set_cs_word(Zembrin& z, uint16_t off, uint16_t v) {
  z.pc.mem().write16(z.pc.cs(), off, v);
}

// The interrupt entry. The caller's DS and SS are its own, so the entry finds the resident
// only through CS.
void armintdis(Zembrin& z, pc::Regs& r) {
  namespace ctx = layout::context;
  // Comes before the busy test, so that a query made during a call gets the busy word and not
  // kArmUnknownFunction.
  if (r.ax == client::ARMBUSY) {
    r.ax = cs_word(z, ctx::kBusy);
    return;
  }
  // Reached again from inside a call (a coprocessor's OSWORD 128 on this interrupt): the
  // frame, the caller's stack and the state in use belong to the call in progress.
  if (cs_word(z, ctx::kBusy) != 0) {
    r.ax = kArmUnknownFunction;
    return;
  }
  // The busy word and the caller's stack are recorded before interrupts are enabled, so a nested
  // entry is turned away above instead of overwriting them.
  set_cs_word(z, ctx::kBusy, 1);
  set_cs_word(z, ctx::kCallerSs, r.ss);
  set_cs_word(z, ctx::kCallerSp, r.sp);
  const uint16_t ss = cs_word(z, ctx::kSs);
  // A stored SP of FFFEh gives FFCCh here, and the frame lies directly below that. The mask keeps
  // the stack on a word boundary.
  const uint16_t sp = static_cast<uint16_t>((cs_word(z, ctx::kSp) - kEntryGap) & ~1u);
  z.pc.enable();

  const uint16_t at = static_cast<uint16_t>(sp - 2 * kFrameWords);
  Frame frame(z.pc, {ss, at});
  // Filled by index, so this order must match the numbering of FrameReg.
  const uint16_t pushed[kFrameWords] = {r.es, r.ds, r.bp, r.di, r.si, r.dx, r.cx, r.bx, r.ax};
  for (uint16_t i = 0; i < kFrameWords; ++i) frame.set(static_cast<FrameReg>(i), pushed[i]);
  set_cs_word(z, ctx::kFrame, at);

  armintrout(z, frame);

  r.es = frame.get(kFrameEs);
  r.ds = frame.get(kFrameDs);
  r.bp = frame.get(kFrameBp);
  r.di = frame.get(kFrameDi);
  r.si = frame.get(kFrameSi);
  r.dx = frame.get(kFrameDx);
  r.cx = frame.get(kFrameCx);
  r.bx = frame.get(kFrameBx);
  r.ax = frame.get(kFrameAx);
  // SS and SP are not in the frame; they come back from the code-segment words, which must stay
  // untouched until the busy word is cleared.
  r.ss = cs_word(z, ctx::kCallerSs);
  r.sp = cs_word(z, ctx::kCallerSp);
  set_cs_word(z, ctx::kBusy, 0);
}

}  // namespace

void saveregs(Zembrin& z) {
  namespace ctx = layout::context;
  // The top is rounded down to an even offset. A full 10000h bytes of data gives 0, and the
  // entry's subtraction of 50 then wraps to FFCEh, still near the top of the segment.
  const uint16_t top = static_cast<uint16_t>(layout::kDataBytes & 0xFFFE);
  set_cs_word(z, ctx::kDs, z.pc.ds());
  set_cs_word(z, ctx::kEs, z.pc.ds());
  set_cs_word(z, ctx::kSs, z.pc.ds());
  set_cs_word(z, ctx::kSp, top);
  set_cs_word(z, ctx::kBp, top);
  set_cs_word(z, ctx::kBusy, 0);
}

// The context is saved before the vector changes, since the entry depends on it, and the old
// vector is read before it is replaced. For number 100 the two DOS calls take AX = 3564h and
// 2564h.
void install_armint(Zembrin& z, int number) {
  if (number < 0 || number > 255) {
    z.pc.printf(kStderr, "%s: FATAL INTERNAL ERROR: ARMINT <0 or >255\n", kLabel);
    dos_exit(z, 0xFF);
    return;
  }
  z.core.i_intnum = static_cast<uint16_t>(number);
  saveregs(z);
  pc::Regs r = z.pc.regs();
  r.ax = static_cast<uint16_t>(0x3500 | number);
  z.pc.int86(0x21, r);
  z.core.i_oldseg = r.es;
  z.core.i_oldoff = r.bx;

  const pc::FarPtr entry{z.pc.cs(), layout::kArmintdis};
  // The handler holds a bare pointer, so the Zembrin must outlive every call that can reach this
  // entry.
  Zembrin* self = &z;
  z.pc.machine().attach(
      entry, [self](pc::Regs& regs) { armintdis(*self, regs); }, pc::Entry::Program);
  r = z.pc.regs();
  r.ax = static_cast<uint16_t>(0x2500 | number);
  r.ds = entry.seg;
  r.dx = entry.off;
  z.pc.int86(0x21, r);
}

// Needs an earlier install_armint: with the fields at their defaults this would write 0:0 to
// vector 0.
void restore_armint(Zembrin& z) {
  pc::Regs r = z.pc.regs();
  r.ax = static_cast<uint16_t>(0x2500 | z.core.i_intnum);
  r.ds = z.core.i_oldseg;
  r.dx = z.core.i_oldoff;
  z.pc.int86(0x21, r);
}

void stay_resident(Zembrin& z, uint8_t code, uint16_t paragraphs) {
  pc::Regs r = z.pc.regs();
  r.ax = static_cast<uint16_t>(0x3100 | code);
  r.dx = paragraphs;
  z.pc.int86(0x21, r);
}

void dos_exit(Zembrin& z, uint8_t code) {
  pc::Regs r = z.pc.regs();
  r.ax = static_cast<uint16_t>(0x4C00 | code);
  z.pc.int86(0x21, r);
}

}  // namespace resident
