// run(): the budget, the stops and what they leave, decoded code that is written over, and
// the memory calls' bounds.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "arm_fixture.h"

namespace card::cpu::test {
namespace {

constexpr uint32_t kMovR0_1 = 0xe3a00001, kMovR0_2 = 0xe3a00002, kNop = 0xe1a03003;

using Running = ArmTest;

TEST_F(Running, CountsExactlyTheInstructionsCompleted) {
  // mov r0, #5; loop: subs r0, r0, #1; bne loop; b .
  code({0xe3a00005, 0xe2500001, 0x1afffffd, 0xeafffffe});
  RunResult r = arm.run(4);
  EXPECT_EQ(r.reason, Stop::Budget);
  EXPECT_EQ(r.executed, 4u);
  EXPECT_EQ(arm.reg(0), 3u);
  EXPECT_EQ(arm.reg(15), kCodeBase + 8);
  EXPECT_EQ(arm.run(0).executed, 0u);
  // The rest of the loop, including the failed bne, then the first "b .".
  r = arm.run(7);
  EXPECT_EQ(r.executed, 7u);
  EXPECT_EQ(arm.reg(0), 0u);
  EXPECT_EQ(arm.reg(15), kCodeBase + 12);
}

TEST_F(Running, SwiStopsAfterTheSwiInTheCallersMode) {
  arm.set_cpsr(kUsr);
  code({kMovR0_1, 0xef123456, kMovR0_2});
  const RunResult r = arm.run(100);
  EXPECT_EQ(r.reason, Stop::Swi);
  EXPECT_EQ(r.swi, 0x123456u);
  EXPECT_EQ(r.executed, 2u);
  EXPECT_EQ(arm.reg(15), kCodeBase + 8);
  EXPECT_EQ(arm.cpsr() & 0x1F, kUsr);
  EXPECT_EQ(arm.run(1).executed, 1u);
  EXPECT_EQ(arm.reg(0), 2u);
}

TEST_F(Running, ConditionFailedSwiAndCoprocessorInstructionsAreSkipped) {
  set_flags("Z");
  code({0x1f000010, 0x1e010f10, kMovR0_1});  // swine 0x10; mcrne p15, ...; mov r0, #1
  step(3);
  EXPECT_EQ(arm.reg(0), 1u);
}

// Each traps as undefined at its own address, with nothing changed and nothing counted.
TEST_F(Running, UndefinedInstructionsTrapWithoutEffect) {
  const uint32_t undefined[] = {
      0xee010f10,  // mcr p15, 0, r0, c1, c0, 0: no coprocessor
      0xed900100,  // ldc p1, c0, [r0]
      0xee010102,  // cdp p1, ...
      0xe7f000f0,  // the architecturally undefined space
      0xe12fff1e,  // bx lr: ARMv4T, not ARMv4
      0xf3a00001,  // the NV condition
      0xe1b0f00e,  // movs pc, lr in USR, which has no SPSR
      0xe14f0000,  // mrs r0, spsr in USR
      0xe8900000,  // ldm with an empty list
      0xe5d1f000,  // ldrb pc, [r1]
      0xe5bf0004,  // ldr r0, [pc, #4]!: write-back into r15
      0xe1c000d0,  // ldrd r0, [r0]: ARMv5TE
      0xe0001091,  // mul r0, r1, r0 with r15-free but SBZ field set
  };
  for (uint32_t op : undefined) {
    SCOPED_TRACE(testing::Message() << std::hex << op);
    arm.reset();
    arm.set_cpsr(kUsr | flags_of("NC"));
    arm.set_reg(15, kCodeBase);
    arm.set_reg(14, 0x3000);
    code({kMovR0_1, op});
    const RunResult r = arm.run(10);
    EXPECT_EQ(r.reason, Stop::Undefined);
    EXPECT_EQ(r.executed, 1u);
    EXPECT_EQ(arm.reg(15), kCodeBase + 4);
    EXPECT_EQ(arm.reg(0), 1u);
    EXPECT_EQ(arm.cpsr(), kUsr | flags_of("NC"));
  }
}

TEST_F(Running, DataAbortsLeaveRegistersAndMemoryAlone) {
  struct Case {
    const char* text;
    uint32_t op;
    Regs in;
    uint32_t fault;
  };
  const Case cases[] = {
      {"ldr r0, [r1, #4]! past the end", 0xe5b10004, {{1, kTestRam - 4}}, kTestRam},
      {"str r0, [r1] far away", 0xe5810000, {{1, 0x80000000}}, 0x80000000},
      {"ldrh r0, [r1]", 0xe1d100b0, {{1, kTestRam}}, kTestRam},
      {"strb r0, [r1], #1", 0xe4c10001, {{1, 0xFFFFFFFF}}, 0xFFFFFFFF},
      {"ldmia r0!, {r0, r1} across the end", 0xe8b00003, {{0, kTestRam - 4}}, kTestRam},
      {"stmdb sp!, {r0-r3, lr} below 0", 0xe92d400f, {{13, 8}}, 0xFFFFFFF4},
      {"swp r0, r1, [r2]", 0xe1020091, {{2, kTestRam}}, kTestRam},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    fresh(k.op, k.in);
    ASSERT_TRUE(arm.write32(kTestRam - 4, 0x5A5A5A5A));
    uint32_t before[16];
    for (int n = 0; n < 16; ++n) before[n] = arm.reg(n);
    const RunResult r = arm.run(10);
    EXPECT_EQ(r.reason, Stop::DataAbort);
    EXPECT_EQ(r.fault_address, k.fault);
    EXPECT_EQ(r.executed, 0u);
    for (int n = 0; n < 16; ++n) EXPECT_EQ(arm.reg(n), before[n]) << "r" << n;
    EXPECT_EQ(word(0), 0u);
    EXPECT_EQ(word(kTestRam - 4), 0x5A5A5A5Au);
  }
}

TEST_F(Running, FetchingOutsideRamIsAPrefetchAbort) {
  code({0xea000000 | ((kTestRam - kCodeBase - 8) >> 2)});  // b to the end of RAM
  RunResult r = arm.run(10);
  EXPECT_EQ(r.reason, Stop::PrefetchAbort);
  EXPECT_EQ(r.executed, 1u);
  EXPECT_EQ(r.fault_address, kTestRam);
  EXPECT_EQ(arm.reg(15), kTestRam);
  arm.set_reg(15, 0xFFFFFFFC);
  EXPECT_EQ(arm.run(10).reason, Stop::PrefetchAbort);
}

TEST_F(Running, CodeWrittenByTheProgramRunsAsWritten) {
  // At 0x1008 "mov r0, #1" runs once, is decoded, then the program replaces it.
  code({0xe5821000, kNop, kMovR0_1, 0xeafffffe});  // str r1, [r2]; nop; mov r0, #1; b .
  arm.set_reg(15, kCodeBase + 8);
  step();
  EXPECT_EQ(arm.reg(0), 1u);
  arm.set_reg(15, kCodeBase);
  arm.set_reg(1, kMovR0_2);
  arm.set_reg(2, kCodeBase + 8);
  step(3);
  EXPECT_EQ(arm.reg(0), 2u);
}

TEST_F(Running, ByteStoresOverDecodedCodeAreSeen) {
  // strb r1, [r2] turns the decoded "mov r0, #1" at 0x1008 into "mov r0, #7".
  code({0xe5c21000, kNop, kMovR0_1});
  arm.set_reg(15, kCodeBase + 8);
  step();
  arm.set_reg(15, kCodeBase);
  arm.set_reg(1, 7);
  arm.set_reg(2, kCodeBase + 8);
  step(3);
  EXPECT_EQ(arm.reg(0), 7u);
}

TEST_F(Running, CodeWrittenThroughTheMemoryCallsRunsAsWritten) {
  code({kMovR0_1});
  step();
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    arm.set_reg(15, kCodeBase);
    const uint8_t imm = static_cast<uint8_t>(10 + how);
    const bool written = how == 0   ? arm.write8(kCodeBase, imm)
                         : how == 1 ? arm.write16(kCodeBase, imm)
                                    : arm.write_block(kCodeBase, &imm, 1);
    ASSERT_TRUE(written);
    step();
    EXPECT_EQ(arm.reg(0), imm);
  }
}

TEST(ArmMemory, CallsAreByteExactAndBoundsChecked) {
  Arm arm(4099);
  EXPECT_EQ(arm.ram_size(), 4099u);
  EXPECT_TRUE(arm.write32(4095, 0x11223344));
  uint32_t w = 0;
  uint16_t h = 0;
  uint8_t b = 0;
  EXPECT_TRUE(arm.read32(4095, w));
  EXPECT_EQ(w, 0x11223344u);
  EXPECT_TRUE(arm.read16(4097, h));
  EXPECT_EQ(h, 0x1122);
  EXPECT_TRUE(arm.read8(4098, b));
  EXPECT_EQ(b, 0x11);
  EXPECT_FALSE(arm.read32(4096, w));
  EXPECT_FALSE(arm.read16(4098, h));
  EXPECT_FALSE(arm.read8(4099, b));
  EXPECT_FALSE(arm.write32(0xFFFFFFFE, 0));
  const std::array<uint8_t, 8> ones = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(arm.write_block(4092, ones.data(), ones.size()));
  EXPECT_TRUE(arm.read32(4092, w));
  EXPECT_EQ(w, 0x44000000u) << "a refused block writes nothing";
  std::array<uint8_t, 8> out{};
  EXPECT_FALSE(arm.read_block(4095, out.data(), 5));
  EXPECT_TRUE(arm.read_block(4099, out.data(), 0));
  EXPECT_FALSE(arm.read_block(4100, out.data(), 0));
}

TEST(ArmMemory, WordsPastTheLastWholeWordAreOutsideRam) {
  Arm arm(4099);
  // ldr r0, [r1] and a fetch, both of the partial word at 4096.
  ASSERT_TRUE(arm.write32(0, 0xe5910000));
  arm.set_reg(1, 4096);
  EXPECT_EQ(arm.run(1).reason, Stop::DataAbort);
  arm.set_reg(15, 4096);
  EXPECT_EQ(arm.run(1).reason, Stop::PrefetchAbort);
}

}  // namespace
}  // namespace card::cpu::test
