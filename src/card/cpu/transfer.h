// Single transfers: LDR/STR of words and bytes, LDRH/STRH/LDRSB/LDRSH, and SWP/SWPB.
#pragma once

#include <cstdint>

#include "card/cpu/bus.h"
#include "card/cpu/shifter.h"

namespace card::cpu {

// The address computation shared by both transfer forms: returns the address to access and
// leaves the written-back base in *target. Pre: offset applied before the access.
template <bool Pre, bool Up>
inline uint32_t transfer_address(const Core& c, const Decoded& d, uint32_t offset,
                                 uint32_t* target) {
  const uint32_t base = c.r[d.rn];
  *target = Up ? base + offset : base - offset;
  return Pre ? *target : base;
}

// LDR/STR. Wb: the base is written back (always when post-indexed). A load into r15 is a
// branch; a store of r15 stores the instruction + 12, as ARMv4 cores do. When a load writes
// back into its own destination the loaded value wins.
template <bool Load, bool Byte, bool Pre, bool Up, bool Wb, Shift K, bool ToPc>
uint32_t single_transfer(Core& c, const Decoded& d, uint32_t pc) {
  uint32_t offset;
  if constexpr (K == Shift::Imm) {
    offset = d.imm;
  } else {
    offset = shifter<K>(c, d).value;
  }
  uint32_t target;
  const uint32_t a = transfer_address<Pre, Up>(c, d, offset, &target);
  if constexpr (Load) {
    uint32_t v;
    if (!(Byte ? load8(c, a, v) : load32(c, a, v))) return data_abort(c, a);
    if constexpr (Wb) c.r[d.rn] = target;
    if constexpr (ToPc) return v & ~3u;
    c.r[d.rd] = v;
  } else {
    const uint32_t v = c.r[d.rd] + (d.rd == 15 ? 4 : 0);
    if (!(Byte ? store8(c, a, v) : store32(c, a, v))) return data_abort(c, a);
    if constexpr (Wb) c.r[d.rn] = target;
  }
  return pc + 4;
}

enum class Half : uint8_t { H, SB, SH };

// LDRH/STRH/LDRSB/LDRSH. Imm: the offset is in Decoded::imm, otherwise it is Rm.
template <bool Load, Half T, bool Pre, bool Up, bool Wb, bool Imm>
uint32_t half_transfer(Core& c, const Decoded& d, uint32_t pc) {
  uint32_t target;
  const uint32_t a = transfer_address<Pre, Up>(c, d, Imm ? d.imm : c.r[d.rm], &target);
  if constexpr (Load) {
    uint32_t v;
    if (!(T == Half::SB ? load8(c, a, v) : load16(c, a, v))) return data_abort(c, a);
    if constexpr (T == Half::SB) v = static_cast<uint32_t>(static_cast<int8_t>(v));
    if constexpr (T == Half::SH) v = static_cast<uint32_t>(static_cast<int16_t>(v));
    if constexpr (Wb) c.r[d.rn] = target;
    c.r[d.rd] = v;
  } else {
    if (!store16(c, a, c.r[d.rd])) return data_abort(c, a);
    if constexpr (Wb) c.r[d.rn] = target;
  }
  return pc + 4;
}

// SWP/SWPB: Rd = [Rn], [Rn] = Rm, one address for both.
template <bool Byte>
uint32_t swap(Core& c, const Decoded& d, uint32_t pc) {
  const uint32_t a = c.r[d.rn];
  uint32_t old;
  if (!(Byte ? load8(c, a, old) : load32(c, a, old))) return data_abort(c, a);
  if constexpr (Byte) {
    store8(c, a, c.r[d.rm]);
  } else {
    store32(c, a, c.r[d.rm]);
  }
  c.r[d.rd] = old;
  return pc + 4;
}

}  // namespace card::cpu
