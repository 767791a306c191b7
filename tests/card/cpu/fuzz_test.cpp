// Random words as code: each runs as the architecture says or traps, within the budget, and
// the same work done in slices of any size ends in the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "card/cpu/arm.h"

namespace card::cpu::test {
namespace {

constexpr size_t kRam = 64 * 1024;
constexpr uint32_t kCode = 0x1000, kWords = 1024;

constexpr uint32_t kModes[] = {kUsr, kFiq, kIrq, kSvc, kAbt, kUnd, kSys};

bool valid_mode(uint32_t cpsr) {
  return std::find(std::begin(kModes), std::end(kModes), cpsr & 0x1F) != std::end(kModes);
}

// Random code and registers, the registers half the time pointing into RAM.
Arm random_machine(uint32_t seed) {
  std::mt19937 rng(seed);
  Arm arm(kRam);
  for (uint32_t i = 0; i < kWords; ++i) arm.write32(kCode + 4 * i, static_cast<uint32_t>(rng()));
  arm.set_cpsr((static_cast<uint32_t>(rng()) & 0xF00000C0) | kModes[rng() % 7]);
  for (int n = 0; n < 15; ++n) {
    const uint32_t v = static_cast<uint32_t>(rng());
    arm.set_reg(n, rng() % 2 ? v % kRam : v);
  }
  arm.set_spsr(static_cast<uint32_t>(rng()));
  arm.set_reg(15, kCode);
  return arm;
}

// Runs budget instructions in slices of at most slice, stepping over every stop the way an OS
// that skips faulting instructions would, for at most budget stops; returns the instructions
// completed.
uint64_t run_through_traps(Arm& arm, uint64_t budget, uint64_t slice) {
  uint64_t done = 0;
  for (uint64_t stops = 0; done < budget && stops < budget;) {
    const uint64_t asked = std::min(slice, budget - done);
    const RunResult r = arm.run(asked);
    // A SWI counts as completed; a faulting instruction does not.
    EXPECT_TRUE(r.reason == Stop::Budget ? r.executed == asked
                : r.reason == Stop::Swi  ? r.executed <= asked && r.executed > 0
                                         : r.executed < asked);
    done += r.executed;
    if (r.reason == Stop::Budget) continue;
    ++stops;
    const uint32_t pc = arm.reg(15);
    if (r.reason == Stop::Undefined || r.reason == Stop::DataAbort) arm.set_reg(15, pc + 4);
    if (r.reason == Stop::PrefetchAbort || pc < kCode || pc >= kCode + 4 * kWords) {
      arm.set_reg(15, kCode);
    }
  }
  return done;
}

struct State {
  std::array<uint32_t, 16> r;
  uint32_t cpsr;
  std::array<uint32_t, kWords> code;
  bool operator==(const State&) const = default;
};

State state_of(const Arm& arm) {
  State s;
  for (int n = 0; n < 16; ++n) s.r[n] = arm.reg(n);
  s.cpsr = arm.cpsr();
  arm.read_block(kCode, s.code.data(), sizeof s.code);
  return s;
}

TEST(Fuzz, RandomWordsRunOrTrapWithinTheBudget) {
  for (uint32_t seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE(seed);
    Arm arm = random_machine(seed);
    EXPECT_LE(run_through_traps(arm, 5000, 5000), 5000u);
    EXPECT_TRUE(valid_mode(arm.cpsr()));
  }
}

TEST(Fuzz, SlicedRunsEndInTheSameState) {
  for (uint32_t seed = 1000; seed < 1100; ++seed) {
    SCOPED_TRACE(seed);
    Arm whole = random_machine(seed);
    Arm sliced = random_machine(seed);
    run_through_traps(whole, 3000, 3000);
    run_through_traps(sliced, 3000, 1 + seed % 7);
    EXPECT_TRUE(state_of(whole) == state_of(sliced));
  }
}

}  // namespace
}  // namespace card::cpu::test
