// Branches, status register transfers, SWI and the undefined instruction.
#pragma once

#include <cstdint>

#include "card/cpu/bus.h"

namespace card::cpu {

// B/BL. Decoded::imm is the target, worked out when decoding.
template <bool Link>
uint32_t branch(Core& c, const Decoded& d, uint32_t pc) {
  if constexpr (Link) c.r[14] = pc + 4;
  return d.imm;
}

// MRS Rd, CPSR or SPSR.
template <bool Spsr>
uint32_t read_psr(Core& c, const Decoded& d, uint32_t pc) {
  if constexpr (Spsr) {
    if (!has_spsr(c.mode())) return undefined(c);
    c.r[d.rd] = c.spsr();
  } else {
    c.r[d.rd] = c.cpsr();
  }
  return pc + 4;
}

// MSR CPSR or SPSR from Rm or an immediate (Imm: Decoded::imm). Decoded::rd holds the field
// mask (bits 19-16 of the instruction): c, x, s, f. In USR mode only the flags change; the
// CPSR bits that ARMv4 leaves undefined stay zero; a mode field that names no mode is
// refused as an undefined instruction.
template <bool Spsr, bool Imm>
uint32_t write_psr(Core& c, const Decoded& d, uint32_t pc) {
  const uint32_t v = Imm ? d.imm : c.r[d.rm];
  uint32_t mask = 0;
  for (int field = 0; field < 4; ++field) {
    if (d.rd & (1 << field)) mask |= 0xFFu << (8 * field);
  }
  if constexpr (Spsr) {
    if (!has_spsr(c.mode())) return undefined(c);
    c.spsr() = (c.spsr() & ~mask) | (v & mask);
    return pc + 4;
  }
  if (c.mode() == kUsr) mask &= kFlagBits;
  mask &= kFlagBits | kControlBits;
  const uint32_t next = (c.cpsr() & ~mask) | (v & mask);
  if (!valid_mode(next & kModeBits)) return undefined(c);
  c.write_cpsr(next);
  return pc + 4;
}

inline uint32_t software_interrupt(Core& c, const Decoded& d, uint32_t) {
  c.stop = Stop::Swi;
  c.swi = d.imm;
  return kStopped;
}

inline uint32_t undefined_instruction(Core& c, const Decoded&, uint32_t) {
  return undefined(c);
}

}  // namespace card::cpu
