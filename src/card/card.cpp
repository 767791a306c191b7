#include "card/card.h"

namespace card {

Card::Card(size_t ram_bytes) : cpu_(ram_bytes), os_(cpu_, regs_) {}

Card::~Card() {
  if (machine_) machine_->set_tick_hook({});
}

void Card::attach_to(pc::Machine& m) {
  set_activity(&m.activity_count());
  set_pc_progress(&m.program_interrupt_count());
  machine_ = &m;
  m.set_tick_hook([this] {
    if (run_point_) run_point_->tick();
  });
}

os::PcAccess Card::access(uint16_t port, bool write, uint8_t value) {
  const uint64_t p = *pc_progress_;
  const bool went_on = p != last_progress_;
  last_progress_ = p;
  return os::PcAccess{uint8_t(port & 7), write, value, went_on};
}

uint8_t Card::in(uint16_t port) {
  poll_run_point();
  const uint8_t offset = port & 7;
  // While the OS sleeps the registers answer the PC's reads alone, but for register 3's data.
  if (regs_.asleep() && offset != kRegister3Data) {
    last_progress_ = *pc_progress_;
    return regs_.pc_in(offset);
  }
  return in_awake(port);
}

uint8_t Card::in_awake(uint16_t port) {
  os::PcAccess a = access(port, false, 0);
  const os::Before b = os_.before(a);
  if (b == os::Before::Served) {
    if (a.moved) note_activity();
    return a.value;
  }
  const bool worked = b == os::Before::Worked;
  const uint8_t v = regs_.pc_in(a.offset);
  if (os_.after(a) || worked) note_activity();
  return v;
}

void Card::out(uint16_t port, uint8_t value) {
  poll_run_point();
  os::PcAccess a = access(port, true, value);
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
