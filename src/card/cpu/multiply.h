// MUL/MLA and the long multiplies UMULL/UMLAL/SMULL/SMLAL.
#pragma once

#include <cstdint>

#include "card/cpu/flags.h"

namespace card::cpu {

// Rd = Rm * Rs (+ Rn). Decoded: rd, rn, rm, imm = s.
template <bool Accumulate, bool S>
uint32_t multiply(Core& c, const Decoded& d, uint32_t pc) {
  uint32_t r = c.r[d.rm] * c.r[d.imm];
  if constexpr (Accumulate) r += c.r[d.rn];
  if constexpr (S) set_nz(c, r);
  c.r[d.rd] = r;
  return pc + 4;
}

// RdHi:RdLo = Rm * Rs (+ RdHi:RdLo). Decoded: rd = RdHi, rn = RdLo, rm, imm = s. When RdHi
// and RdLo are the same register the high word is what remains.
template <bool Signed, bool Accumulate, bool S>
uint32_t multiply_long(Core& c, const Decoded& d, uint32_t pc) {
  uint64_t r;
  if constexpr (Signed) {
    r = static_cast<uint64_t>(int64_t{static_cast<int32_t>(c.r[d.rm])} *
                              static_cast<int32_t>(c.r[d.imm]));
  } else {
    r = uint64_t{c.r[d.rm]} * c.r[d.imm];
  }
  if constexpr (Accumulate) r += (uint64_t{c.r[d.rd]} << 32) | c.r[d.rn];
  const uint32_t hi = static_cast<uint32_t>(r >> 32);
  if constexpr (S) c.flags = (c.flags & (kC | kV)) | (hi & kN) | (r == 0 ? kZ : 0);
  c.r[d.rn] = static_cast<uint32_t>(r);
  c.r[d.rd] = hi;
  return pc + 4;
}

}  // namespace card::cpu
