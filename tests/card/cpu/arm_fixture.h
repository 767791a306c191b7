// A small ARM with code at kCodeBase, for tests that run a few instructions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "card/cpu/arm.h"

namespace card::cpu::test {

inline constexpr uint32_t kCodeBase = 0x1000;
inline constexpr size_t kTestRam = 64 * 1024;

// "NZCV", any subset of the letters: the flags set, all others clear.
inline uint32_t flags_of(std::string_view letters) {
  uint32_t flags = 0;
  for (char ch : letters) flags |= 1u << (31 - std::string_view("NZCV").find(ch));
  return flags;
}

using Regs = std::vector<std::pair<int, uint32_t>>;

class ArmTest : public ::testing::Test {
 protected:
  Arm arm{kTestRam};

  void SetUp() override { arm.set_reg(15, kCodeBase); }

  void code(std::initializer_list<uint32_t> words, uint32_t at = kCodeBase) {
    for (uint32_t w : words) {
      ASSERT_TRUE(arm.write32(at, w));
      at += 4;
    }
  }

  void set_regs(const Regs& regs) {
    for (auto [n, v] : regs) arm.set_reg(n, v);
  }

  // A new machine with op at kCodeBase, r15 at it and the registers given.
  void fresh(uint32_t op, const Regs& regs) {
    arm = Arm(kTestRam);
    arm.set_reg(15, kCodeBase);
    code({op});
    set_regs(regs);
  }

  void set_flags(std::string_view letters) {
    arm.set_cpsr((arm.cpsr() & 0x0FFFFFFF) | flags_of(letters));
  }

  uint32_t flags() const { return arm.cpsr() & 0xF0000000; }

  uint32_t word(uint32_t a) const {
    uint32_t v = 0;
    EXPECT_TRUE(arm.read32(a, v)) << std::hex << a;
    return v;
  }

  // Runs n instructions and expects them all to complete.
  void step(uint64_t n = 1) {
    const RunResult r = arm.run(n);
    EXPECT_EQ(r.reason, Stop::Budget);
    EXPECT_EQ(r.executed, n);
  }
};

}  // namespace card::cpu::test
