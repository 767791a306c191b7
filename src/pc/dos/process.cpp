// Process control: vectors (25h, 35h), stay resident (31h) and exit (4Ch).
#include <algorithm>

#include "pc/dos/dos.h"
#include "pc/psp.h"

namespace pc {

namespace {
// The least a resident program keeps: 6 paragraphs of 16 bytes, 96 bytes.
constexpr uint16_t kMinResidentParagraphs = 6;
}

void Dos::install_process_functions() {
  set_function(0x25, [this](Regs& r) { m_.set_vector(r.al(), {r.ds, r.dx}); });
  set_function(0x35, [this](Regs& r) {
    const FarPtr v = m_.vector(r.al());
    r.es = v.seg;
    r.bx = v.off;
  });
  set_function(0x31, [this](Regs& r) {
    const uint16_t psp = current_psp();
    if (psp == 0) return;
    // A request for 2 paragraphs still keeps 6. The block is resized before the throw, since
    // nothing after it runs.
    resize(psp, std::max(r.dx, kMinResidentParagraphs));
    throw ProcessExit{r.al(), true};
  });
  set_function(0x4C, [](Regs& r) { throw ProcessExit{r.al(), false}; });
}

// Pushes to both stacks together, so each process has its parent's transfer area saved at the same
// depth. The old area must be saved before the new one replaces it.
void Dos::process_started(uint16_t psp) {
  psps_.push_back(psp);
  parent_dtas_.push_back(dta_);
  dta_ = {psp, psp::kTailLength};
  if (on_process_start) on_process_start(psp);
}

void Dos::process_ended(bool resident) {
  if (psps_.empty()) return;
  const uint16_t psp = psps_.back();
  if (!resident && on_process_end) on_process_end(psp);
  Memory& mem = m_.mem();
  // The PSP stores each vector offset first, so the segment is read from two bytes further on.
  // This has to happen before the block holding the PSP is freed.
  m_.set_vector(0x22, {mem.read16(psp, psp::kInt22 + 2), mem.read16(psp, psp::kInt22)});
  m_.set_vector(0x23, {mem.read16(psp, psp::kInt23 + 2), mem.read16(psp, psp::kInt23)});
  m_.set_vector(0x24, {mem.read16(psp, psp::kInt24 + 2), mem.read16(psp, psp::kInt24)});
  if (!resident) free_owned_by(psp);
  psps_.pop_back();
  dta_ = parent_dtas_.back();
  parent_dtas_.pop_back();
}

}  // namespace pc
