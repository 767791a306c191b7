// A stand-in for the card on its eight ports: the test queues the bytes the coprocessor
// sends on each register and reads back every byte and control value the PC wrote.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "pc/ports.h"

namespace resident::testing {

class TubeDouble : public pc::PortDevice {
 public:
  explicit TubeDouble(uint16_t base) : base_(base) {}

  // Per register (0 for register 1 .. 3 for register 4).
  std::deque<uint8_t> from_copro[4];
  std::vector<uint8_t> to_copro[4];
  bool room[4] = {true, true, true, true};
  std::vector<uint8_t> control;  // values written to the register-1 status port
  uint32_t status_reads[4] = {};
  uint8_t flags = 0;  // control flags Q I J M V P T

  uint8_t in(uint16_t port) override {
    const int reg = (port - base_) / 2;
    if (((port - base_) & 1) == 0) {
      ++status_reads[reg];
      uint8_t s =
          static_cast<uint8_t>((from_copro[reg].empty() ? 0 : 0x80) | (room[reg] ? 0x40 : 0));
      if (reg == 0) s = static_cast<uint8_t>(s | (flags & 0x1F));
      return s;
    }
    if (from_copro[reg].empty()) return 0;
    const uint8_t b = from_copro[reg].front();
    from_copro[reg].pop_front();
    return b;
  }

  void out(uint16_t port, uint8_t v) override {
    const int reg = (port - base_) / 2;
    if (((port - base_) & 1) == 0) {
      if (reg == 0) {
        control.push_back(v);
        flags = static_cast<uint8_t>(v & 0x80 ? flags | (v & 0x7F) : flags & ~v);
      }
      return;
    }
    to_copro[reg].push_back(v);
  }

 private:
  uint16_t base_;
};

}  // namespace resident::testing
