/*
 * Predicts the memory an ARM instruction will touch from its word, registers and flags, without
 * running it. data_access first drops instructions whose condition fails, then picks the encoding
 * by bits 27-25 and works out the offset, the indexed address and the size. Nothing here changes
 * the processor's state.
 */
#include "card/cpu/access.h"

#include <bit>

#include "card/cpu/flags.h"

namespace card::cpu {
namespace {

constexpr uint32_t bits(uint32_t op, int lsb, int count) {
  return (op >> lsb) & ((1u << count) - 1);
}

// An immediate-shifted register offset of LDR/STR: LSL, LSR, ASR, ROR with #0 meaning
// nothing, 32, 32 and RRX.
uint32_t shifted_offset(uint32_t op, uint32_t rm, uint32_t flags) {
  const uint32_t amount = bits(op, 7, 5);
  switch (bits(op, 5, 2)) {
    case 0:
      return rm << amount;
    case 1:
      return amount ? rm >> amount : 0;
    case 2:
      // Shifting by 31 gives the same result as ASR #32: every bit a copy of the sign.
      return static_cast<uint32_t>(static_cast<int32_t>(rm) >> (amount ? amount : 31));
    default:
      // RRX moves the carry from bit 29 of the flags to bit 31 of the result.
      return amount ? std::rotr(rm, static_cast<int>(amount)) : (rm >> 1) | ((flags & kC) << 2);
  }
}

// Pre-indexed: base +/- offset; post-indexed: the base.
uint32_t indexed(uint32_t op, uint32_t base, uint32_t offset) {
  const bool pre = op & (1u << 24), up = op & (1u << 23);
  return pre ? (up ? base + offset : base - offset) : base;
}

Debug::Access access(uint32_t address, uint32_t size, bool load) {
  // The size must be a power of two: 0x1003 with size 4 becomes 0x1000.
  return {address & ~(size - 1), size, load, !load};
}

}  // namespace

std::optional<Debug::Access> data_access(uint32_t op, uint32_t pc, const uint32_t r[16],
                                         uint32_t flags) {
  if (!condition_passes(op >> 28, flags)) return std::nullopt;
  const auto reg = [&](uint32_t n) { return n == 15 ? pc + 8 : r[n]; };
  const uint32_t rn = reg(bits(op, 16, 4));
  const bool load = op & (1u << 20);
  switch (bits(op, 25, 3)) {
    case 0: {
      // Must be tested before the halfword forms, whose check below rejects a zero in bits 6-5.
      if ((op & 0x0FB00FF0u) == 0x01000090u)  // SWP, SWPB: a read and a write at Rn
        return Debug::Access{rn & ((op & (1u << 22)) ? ~0u : ~3u), (op & (1u << 22)) ? 1u : 4u,
                             true, true};
      const uint32_t sh = bits(op, 5, 2);
      if ((op & 0x90u) != 0x90u || sh == 0 || (!load && sh != 1)) return std::nullopt;
      const uint32_t offset =
          (op & (1u << 22)) ? bits(op, 8, 4) << 4 | bits(op, 0, 4) : reg(bits(op, 0, 4));
      return access(indexed(op, rn, offset), sh == 2 ? 1 : 2, load);
    }
    case 2:
    case 3: {
      if ((op & (1u << 25)) && (op & 0x10u)) return std::nullopt;  // undefined
      const uint32_t offset =
          (op & (1u << 25)) ? shifted_offset(op, reg(bits(op, 0, 4)), flags) : bits(op, 0, 12);
      return access(indexed(op, rn, offset), (op & (1u << 22)) ? 1 : 4, load);
    }
    case 4: {
      const uint32_t bytes = 4u * static_cast<uint32_t>(std::popcount(bits(op, 0, 16)));
      if (bytes == 0) return std::nullopt;
      const bool pre = op & (1u << 24), up = op & (1u << 23);
      // The lowest address comes first whatever the direction. With Rn at 0x1000 and three
      // registers, the start is 0x1000 or 0x1004 going up, 0xFF8 or 0xFF4 going down (post, pre).
      const uint32_t start = up ? rn + (pre ? 4 : 0) : rn - bytes + (pre ? 0 : 4);
      return Debug::Access{start & ~3u, bytes, load, !load};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace card::cpu
