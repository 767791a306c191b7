#include "card/card.h"

namespace card {

Card::Card(size_t ram_bytes) : cpu_(ram_bytes), os_(cpu_, regs_) {}

void Card::attach_to(pc::Machine& m) {
  set_activity(&m.activity_count());
  set_pc_progress(&m.program_interrupt_count());
}

void Card::begin_access(uint8_t offset, bool write) {
  bool worked = false;
  if (pc_progress_) {
    const uint64_t p = *pc_progress_;
    worked = p != last_progress_;
    last_progress_ = p;
  }
  os_.pc_access_begins(offset, write, worked);
}

void Card::run_os() {
  const uint64_t moved = os_.bytes_moved();
  const uint64_t used = os_.run(kSlice);
  if (used > 0 || os_.bytes_moved() != moved) note_activity();
}

uint8_t Card::in(uint16_t port) {
  const uint8_t offset = port & 7;
  begin_access(offset, false);
  advance();
  const uint8_t v = regs_.pc_in(offset);
  os_.note_pc_access(offset, false);
  if (offset == kRegister3Data && !regs_.control().p && os_.block_nmi()) note_activity();
  return v;
}

void Card::out(uint16_t port, uint8_t value) {
  const uint8_t offset = port & 7;
  begin_access(offset, true);
  // A block into the card, byte by byte: the write and the NMI that takes it, in one step.
  if (offset == kRegister3Data && !regs_.control().p && os_.takes_block_byte() &&
      regs_.r3_passes()) {
    regs_.pc_pass_r3(value);
    os_.take_block_byte(value);
    note_activity();
    return;
  }
  advance();
  const bool held = regs_.control().p;
  regs_.pc_out(offset, value);
  os_.note_pc_access(offset, true);
  // Releasing P starts the coprocessor afresh.
  if (held && !regs_.control().p) os_.reset();
  if (offset == kRegister3Data && !held) os_.block_nmi();
  if (offset & 1) note_activity();
}

}  // namespace card
