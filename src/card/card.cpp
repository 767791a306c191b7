#include "card/card.h"

namespace card {

Card::Card(size_t ram_bytes) : cpu_(ram_bytes), os_(cpu_, regs_) {}

void Card::attach_to(pc::Machine& m) {
  set_activity(&m.activity_count());
  set_pc_progress(&m.program_interrupt_count());
}

os::PcAccess Card::access(uint16_t port, bool write, uint8_t value) {
  bool went_on = false;
  if (pc_progress_) {
    const uint64_t p = *pc_progress_;
    went_on = p != last_progress_;
    last_progress_ = p;
  }
  return os::PcAccess{uint8_t(port & 7), write, value, went_on};
}

uint8_t Card::in(uint16_t port) {
  const os::PcAccess a = access(port, false, 0);
  const bool worked = os_.before(a) != os::Before::Idle;
  const uint8_t v = regs_.pc_in(a.offset);
  if (os_.after(a) || worked) note_activity();
  return v;
}

void Card::out(uint16_t port, uint8_t value) {
  const os::PcAccess a = access(port, true, value);
  const os::Before b = os_.before(a);
  if (b == os::Before::Served) {
    note_activity();
    return;
  }
  regs_.pc_out(a.offset, value);
  // Every data write moves a byte.
  if (os_.after(a) || b == os::Before::Worked || (a.offset & 1)) note_activity();
}

}  // namespace card
