// The shifter operand of data processing and of register-offset transfers. This helper owns
// every edge case: shift by 0, by 32 and above, RRX, rotated immediates' carry-out, and the PC
// read as instruction + 12 when the shift amount comes from a register.
#pragma once

#include <bit>
#include <cstdint>

#include "card/cpu/core.h"

namespace card::cpu {

// How the operand is formed. The decoder folds the immediate-shift special cases: LSL #0 is
// Reg, LSR #0 and ASR #0 shift by 32 (stored as such), ROR #0 is Rrx.
enum class Shift : uint8_t {
  Imm,     // rotated immediate with rotation 0: carry unchanged
  ImmRot,  // rotated immediate with rotation > 0: carry = bit 31
  Reg,     // Rm unshifted
  LslImm,  // amount 1-31 in Decoded::imm
  LsrImm,  // amount 1-32
  AsrImm,  // amount 1-32
  RorImm,  // amount 1-31
  Rrx,
  LslReg,  // amount in the bottom byte of Rs (Decoded::imm holds s)
  LsrReg,
  AsrReg,
  RorReg,
};

constexpr bool shift_by_register(Shift k) {
  return k >= Shift::LslReg;
}

struct Operand {
  uint32_t value;
  uint32_t carry;  // 0 or 1
};

// Reads a register as an operand: r15 is already instruction + 8, + 12 when a register
// shift spends the extra cycle reading Rs first.
template <Shift K>
inline uint32_t operand_reg(const Core& c, uint32_t n) {
  if constexpr (shift_by_register(K)) return c.r[n] + (n == 15 ? 4 : 0);
  return c.r[n];
}

template <Shift K>
inline Operand shifter(const Core& c, const Decoded& d) {
  if constexpr (K == Shift::Imm) return {d.imm, c.carry()};
  if constexpr (K == Shift::ImmRot) return {d.imm, d.imm >> 31};
  const uint32_t m = operand_reg<K>(c, d.rm);
  if constexpr (K == Shift::Reg) return {m, c.carry()};
  if constexpr (K == Shift::LslImm) return {m << d.imm, (m >> (32 - d.imm)) & 1};
  if constexpr (K == Shift::LsrImm) {
    return {static_cast<uint32_t>(uint64_t{m} >> d.imm), (m >> (d.imm - 1)) & 1};
  }
  if constexpr (K == Shift::AsrImm) {
    const int64_t s = static_cast<int32_t>(m);
    return {static_cast<uint32_t>(s >> d.imm), static_cast<uint32_t>(s >> (d.imm - 1)) & 1};
  }
  if constexpr (K == Shift::RorImm)
    return {std::rotr(m, static_cast<int>(d.imm)), (m >> (d.imm - 1)) & 1};
  if constexpr (K == Shift::Rrx) return {(c.carry() << 31) | (m >> 1), m & 1};
  if constexpr (shift_by_register(K)) {
    const uint32_t s = c.r[d.imm] & 0xFF;
    if (s == 0) return {m, c.carry()};
    if constexpr (K == Shift::LslReg) {
      if (s < 32) return {m << s, (m >> (32 - s)) & 1};
      return {0, s == 32 ? (m & 1) : 0};
    }
    if constexpr (K == Shift::LsrReg) {
      if (s < 32) return {m >> s, (m >> (s - 1)) & 1};
      return {0, s == 32 ? (m >> 31) : 0};
    }
    if constexpr (K == Shift::AsrReg) {
      const int32_t sm = static_cast<int32_t>(m);
      if (s < 32) return {static_cast<uint32_t>(sm >> s), (m >> (s - 1)) & 1};
      return {static_cast<uint32_t>(sm >> 31), m >> 31};
    }
    if constexpr (K == Shift::RorReg) {
      const uint32_t v = std::rotr(m, static_cast<int>(s & 31));
      return {v, v >> 31};
    }
  }
}

}  // namespace card::cpu
