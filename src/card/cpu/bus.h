// The core's own accesses to RAM, with the ARMv4 alignment rules. Each returns false when the
// access falls outside RAM; stores make the decoded word they touch decode again.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "card/cpu/core.h"

namespace card::cpu {

// The aligned word at a, which the caller has checked is in RAM.
inline uint32_t word_at(const Core& c, uint32_t a) {
  uint32_t w;
  std::memcpy(&w, c.ram + a, 4);
  return w;
}

// An unaligned word load reads the aligned word rotated so the addressed byte is lowest.
inline bool load32(const Core& c, uint32_t a, uint32_t& v) {
  const uint32_t aligned = a & ~3u;
  if (aligned >= c.word_end) return false;
  v = std::rotr(word_at(c, aligned), static_cast<int>(a & 3) * 8);
  return true;
}

inline bool load16(const Core& c, uint32_t a, uint32_t& v) {
  const uint32_t aligned = a & ~1u;
  if (aligned >= c.half_end) return false;
  uint16_t h;
  std::memcpy(&h, c.ram + aligned, 2);
  v = h;
  return true;
}

inline bool load8(const Core& c, uint32_t a, uint32_t& v) {
  if (a >= c.ram_size) return false;
  v = c.ram[a];
  return true;
}

// Stores to pages that never ran as code leave the decode array alone, and within a page
// that did only a decoded word is written, so data stores dirty none of it.
inline void invalidate(Core& c, uint32_t a) {
  const uint8_t page = c.code_pages[a >> kCodePageShift];
  if (!page) return;
  if (page & kPageTranslated) [[unlikely]]
    c.code_written(c, a);
  Decoded& d = c.code[a >> 2];
  if (d.fn) d.fn = nullptr;
}

// Word and halfword stores ignore the low address bits.
inline bool store32(Core& c, uint32_t a, uint32_t v) {
  const uint32_t aligned = a & ~3u;
  if (aligned >= c.word_end) return false;
  std::memcpy(c.ram + aligned, &v, 4);
  invalidate(c, aligned);
  return true;
}

inline bool store16(Core& c, uint32_t a, uint32_t v) {
  const uint32_t aligned = a & ~1u;
  if (aligned >= c.half_end) return false;
  const uint16_t h = static_cast<uint16_t>(v);
  std::memcpy(c.ram + aligned, &h, 2);
  invalidate(c, aligned);
  return true;
}

inline bool store8(Core& c, uint32_t a, uint32_t v) {
  if (a >= c.ram_size) return false;
  c.ram[a] = static_cast<uint8_t>(v);
  invalidate(c, a);
  return true;
}

// Ends the instruction with a data abort at address a.
inline uint32_t data_abort(Core& c, uint32_t a) {
  c.stop = Stop::DataAbort;
  c.fault = a;
  return kStopped;
}

inline uint32_t undefined(Core& c) {
  c.stop = Stop::Undefined;
  return kStopped;
}

}  // namespace card::cpu
