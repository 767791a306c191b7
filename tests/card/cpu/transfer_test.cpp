// Loads, stores, block transfers and swaps, hand-checked, with data around 0x2000.
#include <gtest/gtest.h>

#include "arm_fixture.h"

namespace card::cpu::test {
namespace {

using Words = std::vector<std::pair<uint32_t, uint32_t>>;

// One row of a table: the state before a single instruction and what must hold after it. Just the
// registers and words a row lists are compared, so a side effect that matters has to be listed.
struct Case {
  const char* text;
  // Encoded by hand. Nothing checks it against the text, so change both together.
  uint32_t op;
  Regs in;
  Words memory_in;
  // An unchanged base has to be listed too, as the ldmib row does with {0, 0x2000}. For r15 the
  // value is the address of the next instruction, without the +8 an instruction sees.
  Regs out;
  Words memory_out;
};

class Transfers : public ArmTest {
 protected:
  // Returns void because ASSERT_TRUE leaves the function on failure: a refused memory write ends
  // the whole table, while a failed EXPECT_EQ lets the later rows run.
  void check(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.text);
      fresh(k.op, k.in);
      // Comes after the instruction is placed at 0x1000, so memory_in should keep off that word.
      // The pc-relative load has its data right behind it, at 0x1000 + 8 - 4 = 0x1004.
      for (auto [a, v] : k.memory_in) ASSERT_TRUE(arm.write32(a, v));
      step();
      for (auto [n, v] : k.out) EXPECT_EQ(arm.reg(n), v) << "r" << n;
      for (auto [a, v] : k.memory_out) EXPECT_EQ(word(a), v) << std::hex << "at " << a;
    }
  }
};

// All twelve bytes differ, so a wrong address or rotation shows in the result. Words are
// little-endian: the byte at 0x2000 is 0x44 and the one at 0x2001 is 0x33.
const Words kData = {{0x2000, 0x11223344}, {0x2004, 0x55667788}, {0x2008, 0x99AABBCC}};

// The asr #32 row has a shift field of 0, which means 32: 0x80000000 becomes -1, and 0x1FFF - (-1)
// = 0x2000.
TEST_F(Transfers, WordAndByteAddressingModes) {
  check({
      {"ldr r0, [r1]", 0xe5910000, {{1, 0x2000}}, kData, {{0, 0x11223344}}, {}},
      {"ldr r0, [r1, #4]!", 0xe5b10004, {{1, 0x2000}}, kData, {{0, 0x55667788}, {1, 0x2004}}, {}},
      {"ldr r0, [r1], #-4", 0xe4110004, {{1, 0x2004}}, kData, {{0, 0x55667788}, {1, 0x2000}}, {}},
      {"ldr r0, [r1, r2, lsl #2]", 0xe7910102, {{1, 0x2000}, {2, 2}}, kData, {{0, 0x99AABBCC}}, {}},
      {"ldr r0, [r1, -r2, asr #32]: subtracts -1",
       0xe7110042,
       {{1, 0x1FFF}, {2, 0x80000000}},
       kData,
       {{0, 0x11223344}},
       {}},
      {"ldrt r0, [r1], #4", 0xe4b10004, {{1, 0x2000}}, kData, {{0, 0x11223344}, {1, 0x2004}}, {}},
      {"ldr r1, [r1, #4]!: the load wins over write-back",
       0xe5b11004,
       {{1, 0x2000}},
       kData,
       {{1, 0x55667788}},
       {}},
      {"ldr r0, [pc, #-4]", 0xe51f0004, {}, {{0x1004, 0xCAFE}}, {{0, 0xCAFE}}, {}},
      {"ldrb r0, [r1, #1]", 0xe5d10001, {{1, 0x2000}}, kData, {{0, 0x33}}, {}},
      {"strb r0, [r1], #1",
       0xe4c10001,
       {{0, 0x1AB}, {1, 0x2000}},
       kData,
       {{1, 0x2001}},
       {{0x2000, 0x112233AB}}},
      {"str pc, [r1] stores +12", 0xe581f000, {{1, 0x2000}}, {}, {}, {{0x2000, 0x100C}}},
      {"ldr pc, [r1] ignores bits 1-0",
       0xe591f000,
       {{1, 0x2000}},
       {{0x2000, 0x3003}},
       {{15, 0x3000}},
       {}},
  });
}

// A load rotates the aligned word right by 8 bits for each byte of misalignment, so 0x11223344 at
// +1 gives 0x44112233. A store drops the low address bits and does not rotate; 0x2004 is listed to
// show it stays untouched.
TEST_F(Transfers, UnalignedWordsRotateOnLoadAndAlignOnStore) {
  check({
      {"ldr at +1", 0xe5910000, {{1, 0x2001}}, kData, {{0, 0x44112233}}, {}},
      {"ldr at +2", 0xe5910000, {{1, 0x2002}}, kData, {{0, 0x33441122}}, {}},
      {"ldr at +3", 0xe5910000, {{1, 0x2003}}, kData, {{0, 0x22334411}}, {}},
      {"str at +2",
       0xe5810000,
       {{0, 0xDEADBEEF}, {1, 0x2002}},
       kData,
       {},
       {{0x2000, 0xDEADBEEF}, {0x2004, 0x55667788}}},
      {"ldmia at +2 reads aligned words",
       0xe8900006,
       {{0, 0x2002}},
       kData,
       {{1, 0x11223344}, {2, 0x55667788}},
       {}},
  });
}

// The signed loads extend from the top bit of the item: 0x8001 gives 0xFFFF8001, 0x7FFF stays
// positive.
TEST_F(Transfers, Halfwords) {
  check({
      {"ldrh r0, [r1]", 0xe1d100b0, {{1, 0x2000}}, kData, {{0, 0x3344}}, {}},
      {"ldrh at +1 aligns", 0xe1d100b0, {{1, 0x2001}}, kData, {{0, 0x3344}}, {}},
      {"ldrsh r0, [r1, #2]!",
       0xe1f100f2,
       {{1, 0x2000}},
       {{0x2000, 0x80013344}},
       {{0, 0xFFFF8001}, {1, 0x2002}},
       {}},
      {"ldrsh positive", 0xe1d100f0, {{1, 0x2000}}, {{0x2000, 0x7FFF}}, {{0, 0x7FFF}}, {}},
      {"ldrsb r0, [r1], -r2",
       0xe01100d2,
       {{1, 0x2000}, {2, 3}},
       {{0x2000, 0x112233F0}},
       {{0, 0xFFFFFFF0}, {1, 0x1FFD}},
       {}},
      {"strh r0, [r1, #-2]",
       0xe14100b2,
       {{0, 0xABCD1234}, {1, 0x2002}},
       kData,
       {},
       {{0x2000, 0x11221234}}},
  });
}

// In every mode the lowest register goes to the lowest address. For stmdb, five registers below
// 0x2014 start at 0x2014 - 20 = 0x2000, which is also the base written back.
TEST_F(Transfers, BlockModesAndWriteBack) {
  check({
      {"stmdb sp!, {r0-r3, lr}",
       0xe92d400f,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {13, 0x2014}, {14, 5}},
       {},
       {{13, 0x2000}},
       {{0x2000, 1}, {0x2004, 2}, {0x2008, 3}, {0x200C, 4}, {0x2010, 5}}},
      {"ldmia sp!, {r0-r3, pc}",
       0xe8bd800f,
       {{13, 0x2000}},
       {{0x2000, 1}, {0x2004, 2}, {0x2008, 3}, {0x200C, 4}, {0x2010, 0x3001}},
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {13, 0x2014}, {15, 0x3000}},
       {}},
      {"ldmib r0, {r1, r2}",
       0xe9900006,
       {{0, 0x2000}},
       kData,
       {{0, 0x2000}, {1, 0x55667788}, {2, 0x99AABBCC}},
       {}},
      {"ldmda r0, {r1, r2}",
       0xe8100006,
       {{0, 0x2008}},
       kData,
       {{1, 0x55667788}, {2, 0x99AABBCC}},
       {}},
      {"stmda r0!, {r1, r2}",
       0xe8200006,
       {{0, 0x2008}, {1, 7}, {2, 8}},
       {},
       {{0, 0x2000}},
       {{0x2004, 7}, {0x2008, 8}}},
      {"stmib r0!, {r1, r2}",
       0xe9a00006,
       {{0, 0x2000}, {1, 7}, {2, 8}},
       {},
       {{0, 0x2008}},
       {{0x2004, 7}, {0x2008, 8}}},
      {"stmia r0, {r1, pc} stores +12",
       0xe8808002,
       {{0, 0x2000}, {1, 7}},
       {},
       {},
       {{0x2000, 7}, {0x2004, 0x100C}}},
  });
}

// The stored base depends on its place in the list: as the first register it is still 0x2000, as
// the second it is already 0x2000 + 8.
TEST_F(Transfers, BaseInTheRegisterList) {
  check({
      {"ldmia r0!, {r0, r1}: the load wins",
       0xe8b00003,
       {{0, 0x2000}},
       kData,
       {{0, 0x11223344}, {1, 0x55667788}},
       {}},
      {"stmia r0!, {r0, r1}: lowest stores the old base",
       0xe8a00003,
       {{0, 0x2000}, {1, 7}},
       {},
       {{0, 0x2008}},
       {{0x2000, 0x2000}, {0x2004, 7}}},
      {"stmia r1!, {r0, r1}: others store the new base",
       0xe8a10003,
       {{0, 5}, {1, 0x2000}},
       {},
       {{1, 0x2008}},
       {{0x2000, 5}, {0x2004, 0x2008}}},
  });
}

// Memory is read before it is written, so Rd gets the old value. The byte form stores the low 8
// bits of 0x155 into byte 1 alone, turning 0x11223344 into 0x11225544.
TEST_F(Transfers, Swaps) {
  check({
      {"swp r0, r1, [r2]",
       0xe1020091,
       {{1, 0x55}, {2, 0x2000}},
       kData,
       {{0, 0x11223344}},
       {{0x2000, 0x55}}},
      {"swp at +1 rotates the load, aligns the store",
       0xe1020091,
       {{1, 0x55}, {2, 0x2001}},
       kData,
       {{0, 0x44112233}},
       {{0x2000, 0x55}}},
      {"swpb r0, r1, [r2]",
       0xe1420091,
       {{1, 0x155}, {2, 0x2001}},
       kData,
       {{0, 0x33}},
       {{0x2000, 0x11225544}}},
  });
}

}  // namespace
}  // namespace card::cpu::test
