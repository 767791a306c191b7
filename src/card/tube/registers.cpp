/*
 * Moves bytes through the two sets of four FIFOs and refreshes the status of whatever register
 * changed, so a PC status read is a plain lookup. PC writes enter through pc_out, which may also
 * end the coprocessor's sleep, and the copro_ calls work the other end. While control flag T is
 * set, neither side can add a byte.
 */
#include "card/tube/registers.h"

namespace card::tube {
namespace {

int index_of(int reg) {
  return (reg - 1) & 3;
}

}  // namespace

void Registers::reset() {
  quiet_ = 0;
  control_ = Control{};
  pacing_ = Pacing::None;
  set_depths();
  clear_registers();
}

void Registers::set_pacing(Pacing p) {
  pacing_ = p;
  refresh(2);
}

void Registers::set_depths() {
  for (auto* side : {to_pc_, to_copro_}) {
    side[0].set_depth(1);
    side[1].set_depth(1);
    side[2].set_depth(control_.v ? 2 : 1, true);
    side[3].set_depth(1);
  }
  // Must follow the loop, which has just set this depth to 1.
  to_pc_[0].set_depth(kR1Depth);
}

void Registers::clear_registers() {
  for (int i = 0; i < 4; ++i) {
    to_pc_[i].clear();
    to_copro_[i].clear();
    refresh(i);
  }
}

void Registers::pc_out(uint8_t offset, uint8_t value) {
  // Offset 5, for example, gives 5 / 2 + 1 = 3, and being odd it is register 3's data port.
  const int reg = (offset & 7) / 2 + 1;
  if ((offset & 1) == 0) {
    quiet_ = 0;
    // Only register 1's status port is the control register; the others ignore writes.
    if (reg != 1) return;
    control_.write(value);
    set_depths();
    if (control_.t) clear_registers();
    for (int i = 0; i < 4; ++i) refresh(i);
    return;
  }
  if (reg != 3 || r3_wakes_) quiet_ = 0;
  if (!control_.t) to_copro_[index_of(reg)].write(value);
  refresh(index_of(reg));
}

bool Registers::copro_room(int reg) const {
  return !control_.t && to_pc_[index_of(reg)].room();
}

void Registers::copro_write(int reg, uint8_t value) {
  if (!copro_room(reg)) return;
  ++copro_moves_[kWrites][index_of(reg)];
  to_pc_[index_of(reg)].write(value);
  refresh(index_of(reg));
}

bool Registers::copro_data(int reg) const {
  return to_copro_[index_of(reg)].data();
}

uint8_t Registers::copro_read(int reg) {
  Fifo<kR1Depth>& f = to_copro_[index_of(reg)];
  // Reading an empty register repeats the last byte, so it is not counted as a move.
  if (f.count() > 0) ++copro_moves_[kReads][index_of(reg)];
  const uint8_t v = f.read();
  refresh(index_of(reg));
  return v;
}

}  // namespace card::tube
