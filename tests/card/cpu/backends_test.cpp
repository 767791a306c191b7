// The translator against the interpreter: the same code, registers and budgets on both give
// the same stops, counts, registers and memory, slice by slice.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "card/cpu/arm.h"

namespace card::cpu::test {
namespace {

constexpr size_t kRam = 64 * 1024;
constexpr uint32_t kCode = 0x1000;

struct Snapshot {
  std::array<uint32_t, 16> r;
  uint32_t cpsr, spsr;
  std::vector<uint8_t> ram;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Arm& arm) {
  Snapshot s;
  for (int n = 0; n < 16; ++n) s.r[n] = arm.reg(n);
  s.cpsr = arm.cpsr();
  s.spsr = arm.spsr();
  s.ram.resize(arm.ram_size());
  arm.read_block(0, s.ram.data(), s.ram.size());
  return s;
}

// Where the two first differ, for the failure message.
std::string difference(const Snapshot& a, const Snapshot& b) {
  std::ostringstream out;
  for (int n = 0; n < 16; ++n)
    if (a.r[n] != b.r[n]) out << " r" << n << " " << std::hex << a.r[n] << "/" << b.r[n];
  if (a.cpsr != b.cpsr) out << " cpsr " << std::hex << a.cpsr << "/" << b.cpsr;
  if (a.spsr != b.spsr) out << " spsr " << std::hex << a.spsr << "/" << b.spsr;
  for (size_t i = 0; i < a.ram.size(); ++i) {
    if (a.ram[i] != b.ram[i]) {
      out << " ram[" << std::hex << i << "]";
      break;
    }
  }
  return out.str();
}

void expect_same(const RunResult& a, const RunResult& b) {
  EXPECT_EQ(static_cast<int>(a.reason), static_cast<int>(b.reason));
  EXPECT_EQ(a.executed, b.executed) << "stop " << static_cast<int>(a.reason);
  EXPECT_EQ(a.swi, b.swi);
  EXPECT_EQ(a.fault_address, b.fault_address);
}

// Two machines, one per back end, set up alike.
struct Pair {
  Arm interp{kRam, Backend::Interpreter};
  Arm jit{kRam, Backend::Jit};

  template <typename F>
  void both(F f) {
    f(interp);
    f(jit);
  }

  // Runs both for budget; false (with failures reported) when they part.
  bool run(uint64_t budget) {
    const RunResult a = interp.run(budget), b = jit.run(budget);
    expect_same(a, b);
    const Snapshot sa = snapshot(interp), sb = snapshot(jit);
    EXPECT_TRUE(sa == sb) << difference(sa, sb);
    return !::testing::Test::HasFailure();
  }
};

TEST(Backends, TheTranslatorIsAvailableHere) {
  ASSERT_TRUE(jit_available());
  EXPECT_EQ(Arm(kRam, Backend::Jit).backend(), Backend::Jit);
}

// Random words as code, random registers (half of them into RAM), random slices, the traps
// stepped over: the translator must agree with the interpreter after every slice.
TEST(Backends, RandomCodeAgreesSliceBySlice) {
  constexpr uint32_t kModes[] = {kUsr, kFiq, kIrq, kSvc, kAbt, kUnd, kSys};
  for (uint32_t seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Pair p;
    std::vector<uint32_t> words(1024);
    // Half the seeds get mostly data processing and transfers, as compiled code is.
    for (auto& w : words) {
      w = static_cast<uint32_t>(rng());
      if (seed % 2) w = (w & 0xF1FFFFFF) | (rng() % 3 == 0 ? 0xE0000000 : 0);
    }
    const uint32_t cpsr = (static_cast<uint32_t>(rng()) & 0xF00000C0) | kModes[rng() % 7];
    std::array<uint32_t, 15> regs;
    for (auto& v : regs) {
      v = static_cast<uint32_t>(rng());
      if (rng() % 2) v %= kRam;
    }
    const uint32_t spsr = static_cast<uint32_t>(rng());
    p.both([&](Arm& arm) {
      arm.write_block(kCode, words.data(), words.size() * 4);
      arm.set_cpsr(cpsr);
      for (int n = 0; n < 15; ++n) arm.set_reg(n, regs[n]);
      arm.set_spsr(spsr);
      arm.set_reg(15, kCode);
    });
    for (int slice = 0; slice < 60; ++slice) {
      const uint64_t budget = rng() % 4 == 0 ? 1 + rng() % 5 : 1 + rng() % 300;
      SCOPED_TRACE(::testing::Message() << "slice " << slice << " of " << budget << " from "
                                        << std::hex << p.interp.reg(15));
      if (!p.run(budget)) return;
      const uint32_t pc = p.interp.reg(15);
      const bool off_code = pc < kCode || pc >= kCode + 4 * words.size();
      const uint32_t next = off_code ? kCode : pc + 4 * (rng() % 2);
      p.both([&](Arm& arm) { arm.set_reg(15, next); });
    }
  }
}

}  // namespace
}  // namespace card::cpu::test
