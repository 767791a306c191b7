// Condition codes and the flag rules of the ALU.
#pragma once

#include <array>
#include <cstdint>

#include "card/cpu/core.h"

namespace card::cpu {

// Bit nzcv of entry cond says whether cond passes with those flags.
inline constexpr std::array<uint16_t, 16> kConditions = [] {
  std::array<uint16_t, 16> table{};
  for (uint32_t nzcv = 0; nzcv < 16; ++nzcv) {
    const bool n = nzcv & 8, z = nzcv & 4, c = nzcv & 2, v = nzcv & 1;
    const bool pass[16] = {z,    !z,      c,       !c,     n,      !n,           v,
                           !v,   c && !z, !c || z, n == v, n != v, !z && n == v, z || n != v,
                           true, false};
    for (int cond = 0; cond < 16; ++cond) table[cond] |= pass[cond] << nzcv;
  }
  return table;
}();

inline bool condition_passes(uint32_t cond, uint32_t flags) {
  return (kConditions[cond] >> (flags >> 28)) & 1;
}

inline uint32_t nz(uint32_t result) {
  return (result & kN) | (result == 0 ? kZ : 0);
}

// Logical operations: N and Z from the result, C from the shifter, V kept.
inline void set_logical_flags(Core& c, uint32_t result, uint32_t carry) {
  c.flags = (c.flags & kV) | nz(result) | (carry << 29);
}

// Multiplies: N and Z from the result; C and V kept (ARMv4 leaves C meaningless, later
// architectures keep it).
inline void set_nz(Core& c, uint32_t result) {
  c.flags = (c.flags & (kC | kV)) | nz(result);
}

// a + b + carry_in with every flag: the one adder behind ADD, ADC, SUB (a + ~b + 1), SBC,
// RSB, RSC, CMP and CMN.
template <bool SetFlags>
inline uint32_t add_with_carry(Core& c, uint32_t a, uint32_t b, uint32_t carry_in) {
  const uint64_t wide = uint64_t{a} + b + carry_in;
  const uint32_t result = static_cast<uint32_t>(wide);
  if constexpr (SetFlags) {
    const uint32_t overflow = (~(a ^ b) & (a ^ result)) >> 31;
    c.flags = nz(result) | (static_cast<uint32_t>(wide >> 32) << 29) | (overflow << 28);
  }
  return result;
}

// The same with a known carry in, which lets the host's own flags do the work: a + b (carry
// in 0), or a - b (a + ~b + 1, so C is "no borrow").
template <bool Subtract, bool SetFlags>
inline uint32_t add_or_subtract(Core& c, uint32_t a, uint32_t b) {
  uint32_t result;
  int32_t ignored;
  const auto sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
  const uint32_t carry =
      Subtract ? !__builtin_sub_overflow(a, b, &result) : __builtin_add_overflow(a, b, &result);
  if constexpr (SetFlags) {
    const uint32_t overflow = Subtract ? __builtin_sub_overflow(sa, sb, &ignored)
                                       : __builtin_add_overflow(sa, sb, &ignored);
    c.flags = nz(result) | (carry << 29) | (overflow << 28);
  }
  return result;
}

}  // namespace card::cpu
