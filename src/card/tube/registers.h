// The Tube register hardware: four register pairs on eight PC ports, seen from both sides.
//
// The PC reads a status and a data port for each register (offset 2n-2 and 2n-1); status bit 7
// says a byte waits for the PC, bit 6 that there is room for one from the PC, and the spare
// bits read as 1, as on the real part. Register 1's status also shows control flags Q I J M V
// in bits 0-4, and writing that port changes the flags. The coprocessor side is reached by
// register number through the copro_ calls.
#pragma once

#include <algorithm>
#include <cstddef>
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

  // The PC side: offset 0-7 from the port base. A status is kept ready as the registers
  // change, so that reading one costs no more than a look.
  uint8_t pc_in(uint8_t offset) {
    return offset & 1 ? pc_read_data((offset >> 1) & 3) : status_[offset & 6];
  }
  // The statuses as the PC reads them, by offset (the data ports' entries are unused), and
  // the offsets whose reads change nothing, bit n for offset n: the status ports while the
  // coprocessor sleeps, none while it runs (a read is then its cue to run).
  const uint8_t* pc_statuses() const { return status_; }
  uint8_t pc_quiet_reads() const { return quiet_; }
  void pc_out(uint8_t offset, uint8_t value);

  // A PC write to a data port whose byte the coprocessor takes the moment it arrives can go
  // straight through when the register is empty in one-byte mode; the register then ends as
  // the write and the read would leave it (the coprocessor woken as the write wakes it).
  bool pc_passes(int reg) const {
    const int i = (reg - 1) & 3;
    return !control_.t && (i != 2 || !control_.v) && to_copro_[i].count() == 0;
  }
  // The write passed straight through when it can be; whether it was.
  bool pc_pass(int reg, uint8_t value) {
    if (!pc_passes(reg)) return false;
    const int i = (reg - 1) & 3;
    if (i != 2 || r3_wakes_) quiet_ = 0;
    ++copro_moves_[kReads][i];
    to_copro_[i].pass(value);
    return true;
  }
  // The same on register 3 while the coprocessor sleeps through a block's bytes.
  bool r3_passes() const { return pc_passes(3); }
  void pc_pass_r3(uint8_t value) {
    ++copro_moves_[kReads][2];
    to_copro_[2].pass(value);
  }
  // n such writes at once, the last of them `last`.
  void pc_passed_r3(uint64_t n, uint8_t last) {
    copro_moves_[kReads][2] += n;
    to_copro_[2].pass(last);
  }

  // The same for a block to the PC: when register 3 holds its one byte, the PC's read takes
  // it and the coprocessor's next byte takes its place.
  bool r3_refills() const { return !control_.t && !control_.v && to_pc_[2].count() == 1; }
  uint8_t pc_swap_r3(uint8_t next) {
    ++copro_moves_[kWrites][2];
    return to_pc_[2].swap(next);
  }
  // The byte register 3 holds for the PC, and n such reads at once: the last read `last`,
  // the register left holding `next`.
  uint8_t r3_held() const { return to_pc_[2].next(); }
  void pc_swapped_r3(uint64_t n, uint8_t last, uint8_t next) {
    copro_moves_[kWrites][2] += n;
    to_pc_[2].swapped(last, next);
  }

  // The bytes of register 1 the PC can read while the coprocessor sleeps with none of them
  // changing its status or waking it (all but the last `r1_level` + 1), as far as they lie one
  // after another; how many.
  size_t pc_r1_run(const uint8_t*& at) const {
    const size_t keep = r1_level_ + size_t{1};
    size_t n = 0;
    at = to_pc_[0].run(n);
    const size_t count = to_pc_[0].count();
    return count > keep ? std::min(n, count - keep) : 0;
  }
  // n such reads at once, the last of them `last`.
  void pc_took_r1(size_t n, uint8_t last) { to_pc_[0].took(n, last); }

  // Text for register 1 in bulk: as much of it as there is room for; gives how much that was.
  size_t copro_write_text(const uint8_t* text, size_t n) {
    if (control_.t) return 0;
    const size_t k = to_pc_[0].write_some(text, n);
    copro_moves_[kWrites][0] += k;
    refresh(0);
    return k;
  }

  // The coprocessor side, registers 1 to 4. A write without room, or while T holds the
  // registers clear, is lost; a read without data returns the last byte again.
  bool copro_room(int reg) const;
  void copro_write(int reg, uint8_t value);
  bool copro_data(int reg) const;
  uint8_t copro_read(int reg);

  const Control& control() const { return control_; }
  // A coprocessor that waits on the registers sleeps until the PC changes what it waits for:
  // any write, and any data read except those of register 1 that leave more than `r1_level`
  // bytes in it (text waiting for room goes on only once the PC has drained it that far) and,
  // unless `r3_wakes`, those of register 3 (a block's NMI moves its bytes meanwhile).
  void sleep(size_t r1_level, bool r3_wakes) {
    quiet_ = kStatusOffsets;
    r1_level_ = uint32_t(r1_level);
    r3_wakes_ = r3_wakes;
  }
  void wake() { quiet_ = 0; }
  bool asleep() const { return quiet_ != 0; }
  // Bytes the coprocessor has taken from (kReads) or given to (kWrites) each register (index
  // reg - 1) since switch-on.
  static constexpr int kReads = 0, kWrites = 1;
  uint64_t copro_moves(int direction, int reg) const { return copro_moves_[direction][reg - 1]; }
  // Bytes waiting in register 1 for the PC.
  size_t r1_waiting() const { return to_pc_[0].count(); }
  // Those of any register, up to n of them in the order the PC's reads take them, into out;
  // how many.
  size_t pc_waiting(int reg, uint8_t* out, size_t n) const {
    const Fifo<kR1Depth>& f = to_pc_[(reg - 1) & 3];
    const size_t k = std::min(n, f.count());
    for (size_t i = 0; i < k; ++i) out[i] = f.at(i);
    return k;
  }
  void set_pacing(Pacing p);
  Pacing pacing() const { return pacing_; }

  // Power on: flags clear, registers empty.
  void reset();

 private:
  uint8_t pc_read_data(int i) {
    Fifo<kR1Depth>& f = to_pc_[i];
    const uint8_t v = f.read();
    if (f.count() == 0) refresh(i);  // a read changes the status only once it empties
    if (i == 0 ? f.count() <= r1_level_ : i != 2 || r3_wakes_) quiet_ = 0;
    return v;
  }
  // Works out the status of register i + 1 afresh.
  void refresh(int i) {
    bool data = to_pc_[i].data();
    bool room = to_copro_[i].room();
    if (i == 0) {
      status_[0] = uint8_t(data << 7 | room << 6 | 0x20 | (control_.bits() & 0x1F));
      return;
    }
    if (i == 2 && pacing_ == Pacing::ToPc) room = data;
    if (i == 2 && pacing_ == Pacing::FromPc) data = room;
    status_[2 * i] = uint8_t(data << 7 | room << 6 | 0x3F);
  }
  void clear_registers();
  void set_depths();

  Control control_;
  Pacing pacing_ = Pacing::None;
  static constexpr uint8_t kStatusOffsets = 0x55;
  uint8_t status_[8] = {};
  uint8_t quiet_ = 0;  // asleep: kStatusOffsets
  bool r3_wakes_ = true;
  uint32_t r1_level_ = 0;
  uint64_t copro_moves_[2][4] = {};
  // Index reg - 1. Every direction is a FIFO of up to 24 bytes set to its register's depth.
  Fifo<kR1Depth> to_pc_[4];
  Fifo<kR1Depth> to_copro_[4];
};

}  // namespace card::tube
