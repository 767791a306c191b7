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

// Self-modifying code: a program runs its code once, then rewrites an instruction it ran and
// runs it again, which must run the new instruction on either back end.
constexpr uint32_t kAddOne = 0xE2800001, kAddSixteen = 0xE2800010;  // ADD r0, r0, #1 / #16
constexpr uint32_t kSwiExit = 0xEF000011;

uint32_t branch_link(uint32_t from, uint32_t to) {
  return 0xEB000000 | (((to - from - 8) >> 2) & 0xFFFFFF);
}

struct Rewrite {
  const char* name;
  uint32_t store;       // the instruction that writes r1 to [r2] (0: the host writes the word)
  uint32_t same, next;  // what it stores: the word as it is, then the new instruction
};

struct Placement {
  const char* name;
  uint32_t site;  // where the rewritten ADD is; calls end it with MOV pc, lr
  bool called;    // run by BL from the main code, which then holds the store itself
};

TEST(Backends, ARewrittenInstructionRunsAtOnceWhereverItIs) {
  constexpr Rewrite kRewrites[] = {
      {"STR", 0xE5821000, kAddOne, kAddSixteen},
      {"STRB", 0xE5C21000, kAddOne & 0xFF, kAddSixteen & 0xFF},
      {"STRH", 0xE1C210B0, kAddOne & 0xFFFF, kAddSixteen & 0xFFFF},
      {"STM", 0xE8820002, kAddOne, kAddSixteen},
      {"SWP", 0xE1023091, kAddOne, kAddSixteen},
      {"host write", 0, kAddOne, kAddSixteen},
  };
  constexpr Placement kPlacements[] = {
      {"later in the same block", kCode + 8, false},
      {"the next block", kCode + 0x20, true},
      {"another page", 0x3000, true},
      {"a page shared with data", kCode + 0xFF0, true},
  };
  for (const Rewrite& rw : kRewrites) {
    for (const Placement& at : kPlacements) {
      SCOPED_TRACE(::testing::Message() << rw.name << " into " << at.name);
      for (Backend backend : {Backend::Interpreter, Backend::Jit}) {
        Arm arm(kRam, backend);
        const uint32_t store = rw.store ? rw.store : 0xE1A00000;  // the host's: a NOP here
        std::vector<uint32_t> main;
        if (at.called) {
          main = {0xE3A00000, branch_link(kCode + 4, at.site), store,
                  branch_link(kCode + 12, at.site), kSwiExit};
          arm.write32(at.site, kAddOne);
          arm.write32(at.site + 4, 0xE1A0F00E);  // MOV pc, lr
          arm.write32(at.site + 8, 0x12345678);  // data on the same page as the code
        } else {
          main = {0xE3A00000, store, kAddOne, kSwiExit};
        }
        arm.write_block(kCode, main.data(), main.size() * 4);
        // First as it stands, storing the word that is there already; then the rewrite.
        for (uint32_t r1 : {rw.same, rw.next}) {
          arm.set_reg(15, kCode);
          arm.set_reg(1, r1);
          arm.set_reg(2, at.site);
          if (!rw.store && r1 == rw.next) arm.write32(at.site, kAddSixteen);
          const RunResult r = arm.run(100);
          ASSERT_EQ(r.reason, Stop::Swi);
        }
        // The host rewrites before the run, so both calls run the new code.
        const uint32_t expected = at.called ? (rw.store ? 17u : 32u) : 16u;
        EXPECT_EQ(arm.reg(0), expected) << (backend == Backend::Jit ? "jit" : "interpreter");
        uint32_t data = 0;
        if (at.called) arm.read32(at.site + 8, data);
        EXPECT_EQ(data, at.called ? 0x12345678u : 0u);
      }
    }
  }
}

// Code that faults, from the first instruction of a block and from deep inside one: the stop,
// the count, the PC and every register are the interpreter's.
TEST(Backends, FaultsStopWhereTheInterpreterStops) {
  struct Case {
    const char* name;
    uint32_t op;
  };
  constexpr Case kCases[] = {
      {"LDR beyond RAM", 0xE5931000},                  // LDR r1, [r3]
      {"STR with write-back beyond RAM", 0xE5A31004},  // STR r1, [r3, #4]!
      {"LDRB post-indexed beyond RAM", 0xE4D31001},    // LDRB r1, [r3], #1
      {"STRH beyond RAM", 0xE1C310B0},                 // STRH r1, [r3]
      {"LDRSH beyond RAM", 0xE1D310F0},                // LDRSH r1, [r3]
      {"LDM across the end of RAM", 0xE8B30006},       // LDMIA r3!, {r1, r2}
      {"unaligned LDR in RAM", 0xE5941000},            // LDR r1, [r4]: rotated, no fault
      {"branch outside RAM", 0xE1A0F003},              // MOV pc, r3
      {"undefined instruction", 0xE7F000F0},
      {"coprocessor instruction", 0xEE000010},
  };
  for (const Case& c : kCases) {
    for (uint32_t lead : {0u, 5u}) {
      SCOPED_TRACE(::testing::Message() << c.name << " after " << lead);
      Pair p;
      p.both([&](Arm& arm) {
        std::vector<uint32_t> code(lead, 0xE2855001);  // ADD r5, r5, #1
        code.push_back(c.op);
        code.push_back(kSwiExit);
        arm.write_block(kCode, code.data(), code.size() * 4);
        arm.write32(0x2000, 0x11223344);
        arm.set_reg(3, c.op == 0xE8B30006 ? kRam - 4 : kRam + 0x100);
        arm.set_reg(4, 0x2001);
        arm.set_reg(15, kCode);
      });
      // Once to translate, once more on the translated code.
      p.run(1000);
      p.both([](Arm& arm) { arm.set_reg(15, kCode); });
      p.run(1000);
    }
  }
}

// A loop that stores into its own block on every pass is translated again each time: far
// more code than the translator's cache holds (8 MiB), so it runs through flushes of it.
TEST(Backends, CodeRewrittenAgainAndAgainRunsThroughCacheFlushes) {
  const std::vector<uint32_t> loop = {
      0xE3A00000,  // MOV r0, #0
      0xE3A04C9C,  // MOV r4, #0x9C00
      0xE3844040,  // ORR r4, r4, #0x40: 40000 passes
      0xE2800001,  // loop: ADD r0, r0, #1
      0xE5865000,  // STR r5, [r6]: the MOV below, as it is
      0xE2544001,  // SUBS r4, r4, #1
      0xE1A00000,  // MOV r0, r0
      0x1AFFFFFA,  // BNE loop
      kSwiExit,
  };
  Pair p;
  p.both([&](Arm& arm) {
    arm.write_block(kCode, loop.data(), loop.size() * 4);
    arm.set_reg(5, 0xE1A00000);
    arm.set_reg(6, kCode + 24);
    arm.set_reg(15, kCode);
  });
  ASSERT_TRUE(p.run(1'000'000));
  EXPECT_EQ(p.jit.reg(0), 40000u);
}

// Blocks forgotten between slices of a loop that jumps from block to block are made again
// where the run goes on, and the run ends as the interpreter's does.
TEST(Backends, ForgottenTranslationsAreMadeAgainWhereTheRunGoesOn) {
  const std::vector<uint32_t> loop = {
      0xE3A00000,  // MOV r0, #0
      0xE3A04064,  // MOV r4, #100
      0xE2800003,  // loop: ADD r0, r0, #3
      0xE2544001,  // SUBS r4, r4, #1
      0x1AFFFFFC,  // BNE loop
      kSwiExit,
  };
  Pair p;
  p.both([&](Arm& arm) {
    arm.write_block(kCode, loop.data(), loop.size() * 4);
    arm.set_reg(15, kCode);
  });
  for (int slice = 0; slice < 30; ++slice) {
    ASSERT_TRUE(p.run(11));
    p.jit.forget_translations();
  }
  EXPECT_EQ(p.jit.reg(0), 300u);
}

// A run whose budget ends inside a block not yet translated leaves it to the interpreter
// untranslated; a run with budget enough translates it. The words decoded on the way stay the
// interpreter's: one rewritten before the block is translated runs as rewritten.
TEST(Backends, ABlockTheBudgetCannotFinishIsTranslatedOnlyOnceItCan) {
  std::vector<uint32_t> code(20, kAddOne);
  code.push_back(kSwiExit);
  Pair p;
  p.both([&](Arm& arm) {
    arm.write_block(kCode, code.data(), code.size() * 4);
    arm.set_reg(15, kCode);
  });
  ASSERT_TRUE(p.run(3));
  EXPECT_EQ(p.jit.translated_blocks(), 0u);
  // In the 64-byte line after the first, which only the search for the block's end decoded.
  p.both([](Arm& arm) { arm.write32(kCode + 0x48, kAddSixteen); });
  // Up to the rewritten word and past it, in slices no block fits in.
  for (int slice = 0; slice < 8; ++slice) ASSERT_TRUE(p.run(2));
  EXPECT_EQ(p.jit.translated_blocks(), 0u);
  ASSERT_TRUE(p.run(100));
  EXPECT_EQ(p.jit.translated_blocks(), 1u);
  EXPECT_EQ(p.jit.reg(0), 19u + 16u);
}

// A loop run with every budget from 1 to 300, and in slices of every size up to 40: each stop
// falls where the interpreter's does.
TEST(Backends, BudgetsStopAtTheSameInstruction) {
  const std::vector<uint32_t> loop = {
      0xE3A00000,  // MOV r0, #0
      0xE3A01064,  // MOV r1, #100
      0xE2800003,  // loop: ADD r0, r0, #3
      0xE5820000,  // STR r0, [r2]
      0xE2511001,  // SUBS r1, r1, #1
      0x1AFFFFFB,  // BNE loop
      kSwiExit,
  };
  const auto load = [&](Arm& arm) {
    arm.write_block(kCode, loop.data(), loop.size() * 4);
    arm.set_reg(2, 0x4000);
    arm.set_reg(15, kCode);
  };
  for (uint64_t budget = 1; budget <= 300; ++budget) {
    SCOPED_TRACE(budget);
    Pair p;
    p.both(load);
    if (!p.run(budget)) return;
  }
  for (uint64_t slice = 1; slice <= 40; ++slice) {
    SCOPED_TRACE(slice);
    Pair p;
    p.both(load);
    for (int i = 0; i < 600 / static_cast<int>(slice) + 1; ++i)
      if (!p.run(slice)) return;
  }
}

}  // namespace
}  // namespace card::cpu::test
