// The CPU's debug state: breakpoints and watchpoints that hold before the instruction, steps
// that count a SWI with its OS call, faults held for a debugger before the OS sees them, and
// a normal run once nothing is set.
#include <gtest/gtest.h>

#include "arm_fixture.h"
#include "card/cpu/access.h"

namespace card::cpu::test {
namespace {

constexpr uint32_t kMovR0_1 = 0xe3a00001, kMovR1_2 = 0xe3a01002, kAddR0_1 = 0xe2800001;
constexpr uint32_t kUndefined = 0xe7f000f0, kSwi = 0xef000010;

class Debugging : public ArmTest {
 protected:
  Debug& debug() { return arm.debug(); }
  // A run that must end held for the debugger, for the reason given.
  void expect_held(Halt why, uint32_t pc) {
    const RunResult r = arm.run(100);
    EXPECT_EQ(r.reason, Stop::Debug);
    EXPECT_EQ(debug().halt_reason(), why);
    EXPECT_EQ(arm.reg(15), pc);
  }
  void resume(bool step = false) { debug().resume(arm.reg(15), step); }
};

TEST_F(Debugging, BreakpointHoldsBeforeItsInstructionAndResumingRunsIt) {
  code({kMovR0_1, kAddR0_1, 0xeafffffd});  // mov r0, #1; loop: add r0, r0, #1; b loop
  debug().add_breakpoint(kCodeBase + 4);
  RunResult r = arm.run(100);
  EXPECT_EQ(r.reason, Stop::Debug);
  EXPECT_EQ(r.executed, 1u);
  EXPECT_EQ(arm.reg(0), 1u);
  EXPECT_EQ(arm.reg(15), kCodeBase + 4);
  // Held: nothing runs until resumed.
  EXPECT_EQ(arm.run(100).executed, 0u);
  resume();
  expect_held(Halt::Breakpoint, kCodeBase + 4);  // once round the loop
  EXPECT_EQ(arm.reg(0), 2u);
  // The instruction's word in memory is the program's own.
  EXPECT_EQ(word(kCodeBase + 4), kAddR0_1);
  debug().remove_breakpoint(kCodeBase + 4);
  resume();
  r = arm.run(10);
  EXPECT_EQ(r.reason, Stop::Budget);
  EXPECT_EQ(r.executed, 10u);
}

TEST_F(Debugging, StepRunsOneInstructionAndASwiCountsAsOne) {
  code({kMovR0_1, kSwi, kMovR1_2});
  debug().halt(Halt::Interrupt);
  resume(true);
  expect_held(Halt::Step, kCodeBase + 4);
  resume(true);
  // The SWI goes to the OS, which serves it before it runs the CPU again: then the step ends.
  const RunResult r = arm.run(100);
  EXPECT_EQ(r.reason, Stop::Swi);
  EXPECT_EQ(r.executed, 1u);
  arm.set_reg(0, 0x55);  // what the OS call returned
  expect_held(Halt::Step, kCodeBase + 8);
  EXPECT_EQ(arm.reg(0), 0x55u);
}

TEST_F(Debugging, FaultsHoldForAnAttachedDebuggerThenGoOnToTheOs) {
  code({kMovR0_1, kUndefined});
  debug().set_attached(true);
  expect_held(Halt::Undefined, kCodeBase + 4);
  EXPECT_EQ(arm.reg(0), 1u);
  resume();
  RunResult r = arm.run(100);
  EXPECT_EQ(r.reason, Stop::Undefined);
  EXPECT_EQ(arm.reg(15), kCodeBase + 4);
  // A fault met again later is the debugger's again.
  expect_held(Halt::Undefined, kCodeBase + 4);
  // Data aborts too: ldr r0, [r1] with r1 past the end of memory.
  fresh(0xe5910000, {{1, uint32_t(kTestRam)}});
  arm.debug().set_attached(true);
  expect_held(Halt::Abort, kCodeBase);
  // Without a debugger the OS has it at once.
  arm.debug().set_attached(false);
  arm.debug().resume(kCodeBase, false);
  r = arm.run(100);
  EXPECT_EQ(r.reason, Stop::DataAbort);
}

TEST_F(Debugging, AProgramStartHoldsOnlyWhenAskedTo) {
  debug().program_starts();
  EXPECT_FALSE(debug().halted());
  debug().set_hold_at_start(true);
  debug().program_starts();
  EXPECT_EQ(debug().halt_reason(), Halt::Start);
  EXPECT_EQ(arm.run(100).reason, Stop::Debug);
}

TEST_F(Debugging, NothingSetIsTheNormalRun) {
  debug().add_breakpoint(kCodeBase);
  debug().add_watchpoint({0x2000, 4, WatchKind::Write});
  EXPECT_TRUE(debug().active());
  debug().clear_points();
  EXPECT_FALSE(debug().active());
  code({kMovR0_1, kUndefined});
  EXPECT_EQ(arm.run(100).reason, Stop::Undefined);
}

TEST_F(Debugging, PointSetsAreBounded) {
  for (uint32_t i = 0; i < Debug::kMaxBreakpoints; ++i) ASSERT_TRUE(debug().add_breakpoint(4 * i));
  EXPECT_FALSE(debug().add_breakpoint(0x100000));
  EXPECT_TRUE(debug().add_breakpoint(0));  // one already set
  for (uint32_t i = 0; i < Debug::kMaxWatchpoints; ++i)
    ASSERT_TRUE(debug().add_watchpoint({4 * i, 4, WatchKind::Read}));
  EXPECT_FALSE(debug().add_watchpoint({0x100000, 4, WatchKind::Read}));
  debug().clear_points();
  EXPECT_FALSE(debug().add_watchpoint({0x100, 0, WatchKind::Read}));
  EXPECT_FALSE(debug().add_watchpoint({0xFFFFFFF0u, 0x20, WatchKind::Read}));
}

// Each instruction against a watchpoint on the word at 2000h: whether it holds before it,
// at which address, and that memory is untouched then.
struct WatchCase {
  const char* name;
  uint32_t op;
  Regs regs;
  WatchKind kind;
  bool holds;
  uint32_t hit;
};

class Watching : public Debugging, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(Watching, HoldsBeforeAnInstructionThatTouchesTheWatchedWord) {
  const WatchCase& c = GetParam();
  fresh(c.op, c.regs);
  arm.set_reg(0, 0xAABBCCDD);
  ASSERT_TRUE(arm.write32(0x2000, 0x11223344));
  ASSERT_TRUE(arm.debug().add_watchpoint({0x2000, 4, c.kind}));
  const RunResult r = arm.run(1);
  if (!c.holds) {
    EXPECT_EQ(r.reason, Stop::Budget);
    return;
  }
  EXPECT_EQ(r.reason, Stop::Debug);
  EXPECT_EQ(r.executed, 0u);
  EXPECT_EQ(arm.debug().halt_reason(), Halt::Watchpoint);
  EXPECT_EQ(arm.debug().hit_address(), c.hit);
  EXPECT_EQ(arm.debug().hit_kind(), c.kind);
  EXPECT_EQ(word(0x2000), 0x11223344u);
  EXPECT_EQ(arm.reg(15), kCodeBase);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Watching,
    ::testing::Values(
        // str r0, [r1]
        WatchCase{"StoreWord", 0xe5810000, {{1, 0x2000}}, WatchKind::Write, true, 0x2000},
        WatchCase{"StoreIsNoRead", 0xe5810000, {{1, 0x2000}}, WatchKind::Read, false, 0},
        WatchCase{"StoreElsewhere", 0xe5810000, {{1, 0x2004}}, WatchKind::Access, false, 0},
        // strb r0, [r1, #3]
        WatchCase{"StoreByteInside", 0xe5c10003, {{1, 0x2000}}, WatchKind::Write, true, 0x2003},
        // ldr r2, [r1, #-4]! from 2004h
        WatchCase{"LoadPreIndexed", 0xe5312004, {{1, 0x2004}}, WatchKind::Read, true, 0x2000},
        // ldr r2, [r1], #4: post-indexed reads at the base
        WatchCase{"LoadPostIndexed", 0xe4912004, {{1, 0x1FFC}}, WatchKind::Read, false, 0},
        // ldr r2, [r1, r3, lsl #2]
        WatchCase{"LoadScaledIndex",
                  0xe7912103,
                  {{1, 0x1F00}, {3, 0x40}},
                  WatchKind::Access,
                  true,
                  0x2000},
        // ldr r2, [r1, #2]: an unaligned load reads the aligned word
        WatchCase{"LoadUnaligned", 0xe5912002, {{1, 0x1FFD}}, WatchKind::Read, false, 0},
        WatchCase{"LoadUnalignedInside", 0xe5912002, {{1, 0x2000}}, WatchKind::Read, true, 0x2000},
        // strh r0, [r1, #2]
        WatchCase{"StoreHalf", 0xe1c100b2, {{1, 0x2000}}, WatchKind::Write, true, 0x2002},
        // ldrsb r2, [r1, r3]
        WatchCase{"LoadSignedByte",
                  0xe19120d3,
                  {{1, 0x1000}, {3, 0x1001}},
                  WatchKind::Read,
                  true,
                  0x2001},
        // stmdb r1!, {r0, r2, r3}: 3 words below 2008h, from 1FFCh
        WatchCase{"StoreMultiple", 0xe921000d, {{1, 0x2008}}, WatchKind::Write, true, 0x2000},
        // ldmia r1, {r2, r3} from 1FF8h: ends below the word
        WatchCase{"LoadMultipleBelow", 0xe891000c, {{1, 0x1FF8}}, WatchKind::Read, false, 0},
        // swp r2, r0, [r1]: a read and a write
        WatchCase{"SwapReads", 0xe1012090, {{1, 0x2000}}, WatchKind::Read, true, 0x2000},
        // streq r0, [r1]: its condition fails
        WatchCase{"ConditionFails", 0x05810000, {{1, 0x2000}}, WatchKind::Write, false, 0},
        // mul r2, r0, r1: bits like a transfer's, but no access
        WatchCase{"Multiply", 0xe0020190, {{1, 0x2000}}, WatchKind::Access, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Debugging, AWatchedStoreHoldsUntilSteppedOverWithTheWatchpointTakenOut) {
  // str r0, [r1]; b -8 (back to the str)
  code({0xe5810000, 0xeafffffd});
  set_regs({{0, 7}, {1, 0x2000}});
  const Watchpoint w{0x2000, 4, WatchKind::Write};
  debug().add_watchpoint(w);
  expect_held(Halt::Watchpoint, kCodeBase);
  resume();
  expect_held(Halt::Watchpoint, kCodeBase);
  EXPECT_EQ(word(0x2000), 0u);
  debug().remove_watchpoint(w);
  resume(true);
  expect_held(Halt::Step, kCodeBase + 4);
  EXPECT_EQ(word(0x2000), 7u);
  debug().add_watchpoint(w);
  resume();
  expect_held(Halt::Watchpoint, kCodeBase);
}

}  // namespace
}  // namespace card::cpu::test
