// LDM/STM in the four addressing modes, with write-back and the S bit.
#pragma once

#include <bit>
#include <cstdint>

#include "card/cpu/bus.h"

namespace card::cpu {

// The lowest address of the transfer (registers go in ascending order from it) and the
// written-back base. Decoded::imm is the register list, Decoded::rm its length. False, with a
// data abort, when any of it is outside RAM: checked first, so that a faulting transfer
// changes nothing.
template <bool Pre, bool Up>
inline bool block_range(Core& c, const Decoded& d, uint32_t* lowest, uint32_t* written_back) {
  const uint32_t base = c.r[d.rn];
  const uint32_t bytes = 4u * d.rm;
  *written_back = Up ? base + bytes : base - bytes;
  const uint32_t start = (Up ? base + (Pre ? 4 : 0) : base - bytes + (Pre ? 0 : 4)) & ~3u;
  *lowest = start;
  if (uint64_t{start} + bytes <= c.word_end) return true;
  data_abort(c, start >= c.word_end ? start : static_cast<uint32_t>(c.word_end));
  return false;
}

// Calls f(n, address) for each register n of the list, lowest first, from address a up.
template <typename F>
inline void for_each_register(const Decoded& d, uint32_t a, F f) {
  for (uint32_t list = d.imm; list; list &= list - 1, a += 4) f(std::countr_zero(list), a);
}

// LDM: the loaded value wins over write-back when the base is in the list; r15 is a branch.
template <bool Pre, bool Up, bool Wb>
uint32_t load_multiple(Core& c, const Decoded& d, uint32_t pc) {
  uint32_t a, written_back;
  if (!block_range<Pre, Up>(c, d, &a, &written_back)) return kStopped;
  if constexpr (Wb) c.r[d.rn] = written_back;
  uint32_t next = pc + 4;
  for_each_register(d, a, [&](int n, uint32_t at) {
    const uint32_t v = word_at(c, at);
    if (n == 15) {
      next = v & ~3u;
    } else {
      c.r[n] = v;
    }
  });
  return next;
}

// STM: the base is written back after the first register is stored, so a base that is the
// lowest register in the list is stored as it was and any other as written back (the ARMv4
// cores' behaviour). r15 is stored as the instruction + 12.
template <bool Pre, bool Up, bool Wb>
uint32_t store_multiple(Core& c, const Decoded& d, uint32_t pc) {
  uint32_t a, written_back;
  if (!block_range<Pre, Up>(c, d, &a, &written_back)) return kStopped;
  for_each_register(d, a, [&](int n, uint32_t at) {
    store32(c, at, n == 15 ? pc + 12 : c.r[n]);
    if constexpr (Wb) c.r[d.rn] = written_back;
  });
  return pc + 4;
}

// LDM with the S bit and r15 in the list: the return from an exception, CPSR = SPSR.
template <bool Pre, bool Up, bool Wb>
uint32_t load_multiple_restore(Core& c, const Decoded& d, uint32_t pc) {
  if (!c.can_restore()) return undefined(c);
  const uint32_t next = load_multiple<Pre, Up, Wb>(c, d, pc);
  if (next != kStopped) c.write_cpsr(c.spsr());
  return next;
}

// LDM/STM with the S bit and no r15 to load: the user bank's registers, without write-back.
template <bool Load, bool Pre, bool Up>
uint32_t transfer_user_bank(Core& c, const Decoded& d, uint32_t pc) {
  uint32_t a, written_back;
  if (!block_range<Pre, Up>(c, d, &a, &written_back)) return kStopped;
  for_each_register(d, a, [&](int n, uint32_t at) {
    if constexpr (Load) {
      c.set_user_reg(n, word_at(c, at));
    } else {
      store32(c, at, n == 15 ? pc + 12 : c.user_reg(n));
    }
  });
  return pc + 4;
}

}  // namespace card::cpu
