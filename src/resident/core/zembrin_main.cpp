/*
 * Starts the resident program and leaves it in memory. It checks the program's size and that no
 * copy is loaded, hooks the client interrupt, then initialises through that interrupt. Only after
 * success does it set the signature and ask DOS to keep the memory. A later failure puts back the
 * vectors changed so far.
 */
#include "resident/core/zembrin_main.h"

#include <memory>

#include "client/client.h"
#include "resident/core/install.h"
#include "resident/core/monitoring.h"
#include "resident/display/messages.h"
#include "resident/heap.h"
#include "resident/layout.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint8_t kFailure = 0xFF;  // -1 as DOS reports it

bool fits_small_model(const pc::Process& p) {
  // DS and PSP are paragraph numbers: a distance of 0FFFh gives FFF0h bytes and fits, 1000h gives
  // 10000h and does not.
  const uint32_t code = (uint32_t{p.ds()} - p.psp()) * 16;
  return code < 0x10000 && layout::kDataBytes <= 0x10000;
}

// From the start of the PSP to the top of the stack, in paragraphs, and two to spare.
uint16_t resident_paragraphs(const pc::Process& p) {
  // With DS 800h paragraphs above the PSP and 10000h bytes of data, 18000h bytes make 1800h
  // paragraphs, 1802h with the spare two. The spares also cover the remainder the division drops.
  const uint32_t bytes = (uint32_t{p.ds()} - p.psp()) * 16 + layout::kDataBytes;
  return static_cast<uint16_t>(bytes / 16 + 2);
}

}  // namespace

int zembrin_main(pc::Process& p) {
  if (!fits_small_model(p)) {
    p.eprintf("%s: FATAL ERROR.  Code generated does not fit small model.\n", kLabel);
    return kFailure;
  }
  const uint16_t paragraphs = resident_paragraphs(p);
  auto z = std::make_shared<Zembrin>(Platform(p.machine(), p.psp(), p.cs(), p.ds()));
  m_malloc_init(*z, layout::kHeap, layout::kHeapSize, 0);
  init_monitoring(*z);
  if (client::chkrrsig(p.machine()) == 1) {
    p.eprintf("%s: Ram resident section of ARM-PC Interface Software already loaded\n", kLabel);
    p.eprintf("%s: Use ARM to connect.\n", kLabel);
    return kFailure;
  }
  install_armint(*z, ARMINT);

  pc::Regs r = p.regs();
  // Function 0 runs the full initialisation; any AX other than 0 on return is a failure.
  r.ax = 0;
  p.int86(static_cast<uint8_t>(ARMINT), r);
  if (r.ax != 0) {
    p.eprintf("%s: FATAL ERROR. Program initialisation failure.\n", kLabel);
    restore_armint(*z);
    return kFailure;
  }
  p.printf("%s: Program initialisation successful.\n", kLabel);
  pc::Regs v = p.regs();
  // The signature vector is read before setrrsig so that it can be put back if DOS refuses to keep
  // the program.
  v.ax = 0x3500 | client::kSignatureInt;
  p.int86(0x21, v);
  const pc::FarPtr old_signature{v.es, v.bx};
  client::setrrsig(p.machine());
  // Must precede stay_resident, which does not return on success: the interrupt handler only
  // borrows the Zembrin.
  p.keep_resident_state(z);
  stay_resident(*z, 0, paragraphs);
  // Not kept: nothing may point into the memory DOS takes back.
  p.eprintf("%s: Unable to terminate and remain resident.\n", kLabel);
  restore_armint(*z);
  v = p.regs();
  v.ax = 0x2500 | client::kSignatureInt;
  v.ds = old_signature.seg;
  v.dx = old_signature.off;
  p.int86(0x21, v);
  return 0;
}

pc::ProgramSpec zembrin_program() {
  return {"ZEMBRIN", layout::kCodeBytes, layout::kDataBytes, zembrin_main};
}

}  // namespace resident
