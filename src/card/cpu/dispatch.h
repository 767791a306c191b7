// Threaded dispatch: every handler ends by jumping to the next instruction's handler (a tail
// call), so each has its own indirect branch to predict. A chain runs at most kChain
// instructions before returning to run(), which bounds the stack where the compiler does not
// turn the calls into jumps (unoptimised and sanitised builds).
#pragma once

#include <cstdint>

#include "card/cpu/core.h"
#include "card/cpu/flags.h"

namespace card::cpu {

inline constexpr uint32_t kChain = 256;

// After an instruction completed with left allowed after it: runs the one at pc, or returns
// pc to run() when the chain is used up or pc's word is outside RAM or not decoded yet.
// Inlined into every handler, so that each has an indirect branch of its own.
[[gnu::always_inline]] inline uint32_t next(Core& c, uint32_t pc, uint32_t left) {
  if (left == 0) [[unlikely]]
    return pc;
  if ((pc >> 2) >= c.code_words) [[unlikely]]
    return pc;
  const Decoded& d = c.code[pc >> 2];
  if (!d.fn) [[unlikely]]
    return pc;
  c.r[15] = pc + 8;
  c.left = left - 1;
  return d.fn(c, d, pc, left - 1);
}

template <Body B>
uint32_t threaded(Core& c, const Decoded& d, uint32_t pc, uint32_t left) {
  if (pc & 3) __builtin_unreachable();  // so pc + 4 is never taken for kStopped
  const uint32_t target = B(c, d, pc);
  if (target == kStopped) [[unlikely]] {
    c.stop_pc = pc;
    return kStopped;
  }
  return next(c, target, left);
}

template <Body B>
uint32_t conditional(Core& c, const Decoded& d, uint32_t pc, uint32_t left) {
  if (!condition_passes(d.cond, c.flags)) return next(c, pc + 4, left);
  return threaded<B>(c, d, pc, left);
}

}  // namespace card::cpu
