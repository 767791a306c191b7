// The Tube control register: seven flags, each set or cleared by a write to register 1's
// status port (bit 7 chooses set or clear, bits 0-6 choose the flags).
#pragma once

#include <cstdint>

namespace card::tube {

struct Control {
  bool q = false;  // bit 0: PC interrupt from register 4
  bool i = false;  // bit 1: coprocessor interrupt from register 1
  bool j = false;  // bit 2: coprocessor interrupt from register 4
  bool m = false;  // bit 3: coprocessor NMI from register 3, paces blocks
  bool v = false;  // bit 4: register 3 holds two bytes
  bool p = false;  // bit 5: coprocessor held in reset
  bool t = false;  // bit 6: registers held clear

  // The flags as register 1's status shows them, kept beside the flags since every status
  // read needs them.
  uint8_t bits() const { return bits_; }
  void write(uint8_t value) {
    const uint8_t mask = value & 0x7F;
    const uint8_t next = (value & 0x80) ? (bits_ | mask) : (bits_ & ~mask);
    bits_ = next;
    q = next & 0x01;
    i = next & 0x02;
    j = next & 0x04;
    m = next & 0x08;
    v = next & 0x10;
    p = next & 0x20;
    t = next & 0x40;
  }

 private:
  uint8_t bits_ = 0;
};

}  // namespace card::tube
