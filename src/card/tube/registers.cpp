#include "card/tube/registers.h"

namespace card::tube {
namespace {

int index_of(int reg) {
  return (reg - 1) & 3;
}

}  // namespace

void Registers::reset() {
  ++pc_changes_;
  control_ = Control{};
  pacing_ = Pacing::None;
  set_depths();
  clear_registers();
}

void Registers::set_depths() {
  for (auto* side : {to_pc_, to_copro_}) {
    side[0].set_depth(1);
    side[1].set_depth(1);
    side[2].set_depth(control_.v ? 2 : 1, true);
    side[3].set_depth(1);
  }
  to_pc_[0].set_depth(kR1Depth);
}

void Registers::clear_registers() {
  for (int i = 0; i < 4; ++i) {
    to_pc_[i].clear();
    to_copro_[i].clear();
  }
}

uint8_t Registers::status(int reg) const {
  const int i = index_of(reg);
  bool data = to_pc_[i].data();
  bool room = to_copro_[i].room();
  if (i == 0) return uint8_t(data << 7 | room << 6 | 0x20 | (control_.bits() & 0x1F));
  if (i == 2 && pacing_ == Pacing::ToPc) room = data;
  if (i == 2 && pacing_ == Pacing::FromPc) data = room;
  return uint8_t(data << 7 | room << 6 | 0x3F);
}

uint8_t Registers::pc_in(uint8_t offset) {
  const int reg = (offset & 7) / 2 + 1;
  if ((offset & 1) == 0) return status(reg);
  ++pc_changes_;
  if (reg == 1) ++pc_r1_reads_;
  return to_pc_[index_of(reg)].read();
}

void Registers::pc_out(uint8_t offset, uint8_t value) {
  const int reg = (offset & 7) / 2 + 1;
  ++pc_changes_;
  if ((offset & 1) == 0) {
    // Only register 1's status port is the control register; the others ignore writes.
    if (reg != 1) return;
    control_.write(value);
    set_depths();
    if (control_.t) clear_registers();
    return;
  }
  if (!control_.t) to_copro_[index_of(reg)].write(value);
}

bool Registers::copro_room(int reg) const {
  return !control_.t && to_pc_[index_of(reg)].room();
}

void Registers::copro_write(int reg, uint8_t value) {
  if (!copro_room(reg)) return;
  ++copro_moves_[kWrites][index_of(reg)];
  to_pc_[index_of(reg)].write(value);
}

bool Registers::copro_data(int reg) const {
  return to_copro_[index_of(reg)].data();
}

uint8_t Registers::copro_read(int reg) {
  Fifo<kR1Depth>& f = to_copro_[index_of(reg)];
  if (f.count() > 0) ++copro_moves_[kReads][index_of(reg)];
  return f.read();
}

}  // namespace card::tube
