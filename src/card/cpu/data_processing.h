// Data processing instructions: AND EOR SUB RSB ADD ADC SBC RSC TST TEQ CMP CMN ORR MOV BIC MVN.
#pragma once

#include <cstdint>

#include "card/cpu/bus.h"
#include "card/cpu/flags.h"
#include "card/cpu/shifter.h"

namespace card::cpu {

enum Opcode : int {
  kAnd,
  kEor,
  kSub,
  kRsb,
  kAdd,
  kAdc,
  kSbc,
  kRsc,
  kTst,
  kTeq,
  kCmp,
  kCmn,
  kOrr,
  kMov,
  kBic,
  kMvn
};

constexpr bool is_compare(int op) {
  return op >= kTst && op <= kCmn;
}

constexpr bool is_logical(int op) {
  return op == kAnd || op == kEor || op == kTst || op == kTeq || op == kOrr || op == kMov ||
         op == kBic || op == kMvn;
}

template <int Op, bool S>
inline uint32_t alu(Core& c, uint32_t a, Operand b) {
  uint32_t r = 0;
  if constexpr (Op == kAnd || Op == kTst) r = a & b.value;
  if constexpr (Op == kEor || Op == kTeq) r = a ^ b.value;
  if constexpr (Op == kOrr) r = a | b.value;
  if constexpr (Op == kMov) r = b.value;
  if constexpr (Op == kBic) r = a & ~b.value;
  if constexpr (Op == kMvn) r = ~b.value;
  if constexpr (is_logical(Op)) {
    if constexpr (S) set_logical_flags(c, r, b.carry);
    return r;
  }
  if constexpr (Op == kSub || Op == kCmp) return add_or_subtract<true, S>(c, a, b.value);
  if constexpr (Op == kRsb) return add_or_subtract<true, S>(c, b.value, a);
  if constexpr (Op == kAdd || Op == kCmn) return add_or_subtract<false, S>(c, a, b.value);
  if constexpr (Op == kAdc) return add_with_carry<S>(c, a, b.value, c.carry());
  if constexpr (Op == kSbc) return add_with_carry<S>(c, a, ~b.value, c.carry());
  if constexpr (Op == kRsc) return add_with_carry<S>(c, b.value, ~a, c.carry());
  return r;
}

// ToPc: Rd is r15, so the result is a branch; with S the SPSR also becomes the CPSR (the
// return from an exception), which USR and SYS, having no SPSR, cannot do.
template <int Op, bool S, Shift K, bool ToPc>
uint32_t data_processing(Core& c, const Decoded& d, uint32_t pc) {
  if constexpr (ToPc && S) {
    if (!c.can_restore()) return undefined(c);
  }
  const Operand b = shifter<K>(c, d);
  const uint32_t a = operand_reg<K>(c, d.rn);
  const uint32_t r = alu < Op, S && !ToPc > (c, a, b);
  if constexpr (is_compare(Op)) return pc + 4;
  if constexpr (ToPc) {
    if constexpr (S) c.write_cpsr(c.spsr());
    return r & ~3u;
  }
  c.r[d.rd] = r;
  return pc + 4;
}

}  // namespace card::cpu
