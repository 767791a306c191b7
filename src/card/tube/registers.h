// The Tube register hardware: four register pairs on eight PC ports, seen from both sides.
//
// The PC reads a status and a data port for each register (offset 2n-2 and 2n-1); status bit 7
// says a byte waits for the PC, bit 6 that there is room for one from the PC, and the spare
// bits read as 1, as on the real part. Register 1's status also shows control flags Q I J M V
// in bits 0-4, and writing that port changes the flags. The coprocessor side is reached by
// register number through the copro_ calls.
#pragma once

#include <cstdint>

#include "card/tube/control.h"
#include "card/tube/fifo.h"

namespace card::tube {

// How register 3's status paces a block transfer. The PC's block routines test the opposite
// bit to its single-byte routines (rdablk waits for bit 6, wrablk for bit 7), so while a block
// moves the card shows its one condition on both bits and either routine paces correctly.
enum class Pacing { None, ToPc, FromPc };

class Registers {
 public:
  static constexpr int kR1Depth = 24;

  Registers() { reset(); }

  // The PC side: offset 0-7 from the port base.
  uint8_t pc_in(uint8_t offset);
  void pc_out(uint8_t offset, uint8_t value);

  // A PC write to register 3's data port whose byte the coprocessor takes the moment it
  // arrives can go straight through when the register is empty in one-byte mode; the
  // register then ends as the write and the read would leave it.
  bool r3_passes() const { return !control_.t && !control_.v && to_copro_[2].count() == 0; }
  void pc_pass_r3(uint8_t value) {
    ++pc_changes_;
    ++copro_moves_[kReads][2];
    to_copro_[2].pass(value);
  }

  // The coprocessor side, registers 1 to 4. A write without room, or while T holds the
  // registers clear, is lost; a read without data returns the last byte again.
  bool copro_room(int reg) const;
  void copro_write(int reg, uint8_t value);
  bool copro_data(int reg) const;
  uint8_t copro_read(int reg);

  const Control& control() const { return control_; }
  // Grows with every PC access that can change what the coprocessor sees (a data read or
  // any write): a coprocessor that waits on the registers need not look again until it has.
  uint64_t pc_changes() const { return pc_changes_; }
  // Of those, the PC's reads of register 1's data: they only make room for more text.
  uint64_t pc_r1_reads() const { return pc_r1_reads_; }
  // Bytes the coprocessor has taken from (kReads) or given to (kWrites) each register (index
  // reg - 1) since switch-on.
  static constexpr int kReads = 0, kWrites = 1;
  uint64_t copro_moves(int direction, int reg) const { return copro_moves_[direction][reg - 1]; }
  // Bytes waiting in register 1 for the PC.
  size_t r1_waiting() const { return to_pc_[0].count(); }
  void set_pacing(Pacing p) { pacing_ = p; }
  Pacing pacing() const { return pacing_; }

  // Power on: flags clear, registers empty.
  void reset();

 private:
  uint8_t status(int reg) const;
  void clear_registers();
  void set_depths();

  Control control_;
  Pacing pacing_ = Pacing::None;
  uint64_t pc_changes_ = 0;
  uint64_t pc_r1_reads_ = 0;
  uint64_t copro_moves_[2][4] = {};
  // Index reg - 1. Every direction is a FIFO of up to 24 bytes set to its register's depth.
  Fifo<kR1Depth> to_pc_[4];
  Fifo<kR1Depth> to_copro_[4];
};

}  // namespace card::tube
