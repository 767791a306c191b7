// Hand-checked register and flag results of single instructions, run at kCodeBase (0x1000).
// Registers not named start at zero; r15 in the results is the next instruction's address.
#include <gtest/gtest.h>

#include "arm_fixture.h"

namespace card::cpu::test {
namespace {

// Runs single instructions from tables and compares registers and flags with values worked out by
// hand. Each row goes through check(), which loads the encoding and input registers, sets the
// flags, steps once and compares the outcome. The tests group rows by what decides the result: the
// shifter's carry, arithmetic carry and overflow, reads and writes of r15, and multiplies.
// Condition codes have a loop of their own, since each is tried with flags that pass and flags
// that fail.
struct Case {
  const char* text;
  // This word is what runs. The text is only a label for failures, so a change to one has to be
  // made by hand in the other.
  uint32_t op;
  Regs in;
  // Letters from NZCV; a flag not named is clear, so an empty string clears all four.
  const char* flags_in;
  // Only registers listed here are compared. To show that an instruction leaves a register alone,
  // list it with its old value.
  Regs out;
  const char* flags_out;
};

class InstructionCases : public ArmTest {
 protected:
  void check(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.text);
      fresh(k.op, k.in);
      set_flags(k.flags_in);
      step();
      for (auto [n, v] : k.out) EXPECT_EQ(arm.reg(n), v) << "r" << n;
      // All four flags are compared, so a flag that changes when it should have been kept fails
      // the row too.
      EXPECT_EQ(flags(), flags_of(k.flags_out));
    }
  }
};

// C takes the last bit shifted out: 3 lsr #1 gives 1 with C set. A shift field of zero is special
// for each type: lsl #0 leaves the value and C alone, lsr and asr mean 32, and ror means rrx,
// which moves C into bit 31 and bit 0 into C. So rrx of 3 with C set gives 80000001h and C set
// again.
TEST_F(InstructionCases, ImmediateShiftsAndTheirCarryOut) {
  check({
      {"movs r0, r1 (lsl #0 keeps C)", 0xe1b00001, {{1, 0x80000001}}, "C", {{0, 0x80000001}}, "NC"},
      {"movs r0, r1, lsl #1", 0xe1b00081, {{1, 0x80000001}}, "", {{0, 2}}, "C"},
      {"movs r0, r1, lsr #1", 0xe1b000a1, {{1, 3}}, "", {{0, 1}}, "C"},
      {"movs r0, r1, lsr #32", 0xe1b00021, {{1, 0x80000000}}, "", {{0, 0}}, "ZC"},
      {"movs r0, r1, asr #1", 0xe1b000c1, {{1, 0x80000000}}, "", {{0, 0xC0000000}}, "N"},
      {"movs r0, r1, asr #32 (negative)",
       0xe1b00041,
       {{1, 0x80000000}},
       "",
       {{0, 0xFFFFFFFF}},
       "NC"},
      {"movs r0, r1, asr #32 (positive)", 0xe1b00041, {{1, 0x7FFFFFFF}}, "C", {{0, 0}}, "Z"},
      {"movs r0, r1, ror #4", 0xe1b00261, {{1, 0xF}}, "", {{0, 0xF0000000}}, "NC"},
      {"movs r0, r1, rrx (C in)", 0xe1b00061, {{1, 3}}, "C", {{0, 0x80000001}}, "NC"},
      {"movs r0, r1, rrx (C out)", 0xe1b00061, {{1, 2}}, "", {{0, 1}}, ""},
  });
}

// The amount is the low byte of Rs, so 101h shifts by 1, and an amount of 0 keeps C. At 32, lsl
// and lsr give 0 with C from the last bit out; above 32, C is clear as well. Asr from 32 up fills
// both result and C with the sign. Ror by 36 acts as ror by 4, while 32 and 64 leave the value and
// copy bit 31 to C. A plain C++ shift of a 32-bit value by 32 or more is undefined, so these
// amounts need their own handling.
TEST_F(InstructionCases, RegisterShiftsByZeroThirtyTwoAndMore) {
  check({
      {"lsl by 0 keeps C", 0xe1b00211, {{1, 0x80000001}, {2, 0}}, "C", {{0, 0x80000001}}, "NC"},
      {"lsl by 31", 0xe1b00211, {{1, 3}, {2, 31}}, "", {{0, 0x80000000}}, "NC"},
      {"lsl by 32", 0xe1b00211, {{1, 1}, {2, 32}}, "", {{0, 0}}, "ZC"},
      {"lsl by 33", 0xe1b00211, {{1, 0xFFFFFFFF}, {2, 33}}, "C", {{0, 0}}, "Z"},
      {"lsl uses Rs bits 7-0", 0xe1b00211, {{1, 1}, {2, 0x101}}, "", {{0, 2}}, ""},
      {"lsr by 0 keeps C", 0xe1b00231, {{1, 5}, {2, 0}}, "C", {{0, 5}}, "C"},
      {"lsr by 32", 0xe1b00231, {{1, 0x80000000}, {2, 32}}, "", {{0, 0}}, "ZC"},
      {"lsr by 33", 0xe1b00231, {{1, 0x80000000}, {2, 33}}, "C", {{0, 0}}, "Z"},
      {"asr by 31", 0xe1b00251, {{1, 0x40000000}, {2, 31}}, "", {{0, 0}}, "ZC"},
      {"asr by 32", 0xe1b00251, {{1, 0x40000000}, {2, 32}}, "C", {{0, 0}}, "Z"},
      {"asr by 200", 0xe1b00251, {{1, 0x80000000}, {2, 200}}, "", {{0, 0xFFFFFFFF}}, "NC"},
      {"ror by 0 keeps C", 0xe1b00271, {{1, 1}, {2, 0}}, "C", {{0, 1}}, "C"},
      {"ror by 32", 0xe1b00271, {{1, 0x80000000}, {2, 32}}, "", {{0, 0x80000000}}, "NC"},
      {"ror by 36", 0xe1b00271, {{1, 0xF}, {2, 36}}, "", {{0, 0xF0000000}}, "NC"},
      {"ror by 64", 0xe1b00271, {{1, 1}, {2, 64}}, "C", {{0, 1}}, ""},
  });
}

// The 4-bit rotate field counts in twos. In e3b00e3f it is 14, so 3Fh turns right by 28 to 3F0h,
// and C takes bit 31 of that, which is 0. A field of 0 leaves C as it was.
TEST_F(InstructionCases, RotatedImmediatesSetCarryOnlyWhenRotated) {
  check({
      {"movs r0, #0x80000000", 0xe3b00102, {}, "", {{0, 0x80000000}}, "NC"},
      {"movs r0, #0xFF keeps C", 0xe3b000ff, {}, "C", {{0, 0xFF}}, "C"},
      {"movs r0, #0x3F0 clears C", 0xe3b00e3f, {}, "C", {{0, 0x3F0}}, ""},
      {"ands r0, r1, #0xF0000000", 0xe211020f, {{1, 0xFFFFFFFF}}, "", {{0, 0xF0000000}}, "NC"},
      {"tst r1, #0x80000000 keeps V", 0xe3110102, {{1, 0x80000000}}, "V", {{0, 0}}, "NCV"},
  });
}

// After a subtraction C means no borrow: 5 - 5 sets it, 0 - 1 clears it. Sbc and rsc take off one
// more when C is clear, so 5 - 5 becomes FFFFFFFFh. The carry in counts towards overflow too:
// 7FFFFFFFh + 0 + 1 sets V. Logical operations leave V alone. The first cmp row puts 55h in r0,
// the register its unused destination field names, to catch a stray write.
TEST_F(InstructionCases, ArithmeticCarryAndOverflow) {
  check({
      {"adds: signed overflow", 0xe0910002, {{1, 0x7FFFFFFF}, {2, 1}}, "", {{0, 0x80000000}}, "NV"},
      {"adds: carry", 0xe0910002, {{1, 0xFFFFFFFF}, {2, 1}}, "", {{0, 0}}, "ZC"},
      {"adds: both", 0xe0910002, {{1, 0x80000000}, {2, 0x80000000}}, "", {{0, 0}}, "ZCV"},
      {"subs: borrow", 0xe0510002, {{1, 0}, {2, 1}}, "", {{0, 0xFFFFFFFF}}, "N"},
      {"subs: equal", 0xe0510002, {{1, 5}, {2, 5}}, "", {{0, 0}}, "ZC"},
      {"subs: min - 1", 0xe0510002, {{1, 0x80000000}, {2, 1}}, "", {{0, 0x7FFFFFFF}}, "CV"},
      {"subs: max - -1",
       0xe0510002,
       {{1, 0x7FFFFFFF}, {2, 0xFFFFFFFF}},
       "",
       {{0, 0x80000000}},
       "NV"},
      {"adcs: carry in to zero", 0xe0b10002, {{1, 0xFFFFFFFF}, {2, 0}}, "C", {{0, 0}}, "ZC"},
      {"adcs: carry in overflows",
       0xe0b10002,
       {{1, 0x7FFFFFFF}, {2, 0}},
       "C",
       {{0, 0x80000000}},
       "NV"},
      {"adcs: no carry in", 0xe0b10002, {{1, 1}, {2, 1}}, "", {{0, 2}}, ""},
      {"sbcs: borrow in", 0xe0d10002, {{1, 5}, {2, 5}}, "", {{0, 0xFFFFFFFF}}, "N"},
      {"sbcs: no borrow in", 0xe0d10002, {{1, 5}, {2, 5}}, "C", {{0, 0}}, "ZC"},
      {"sbcs: min - 0 - 1", 0xe0d10002, {{1, 0x80000000}, {2, 0}}, "", {{0, 0x7FFFFFFF}}, "CV"},
      {"rsbs r0, r1, #0 of 1", 0xe2710000, {{1, 1}}, "", {{0, 0xFFFFFFFF}}, "N"},
      {"rsbs r0, r1, #0 of 0", 0xe2710000, {{1, 0}}, "", {{0, 0}}, "ZC"},
      {"rsbs r0, r1, #0 of min", 0xe2710000, {{1, 0x80000000}}, "", {{0, 0x80000000}}, "NV"},
      {"rscs: borrow in", 0xe0f10002, {{1, 0}, {2, 0}}, "", {{0, 0xFFFFFFFF}}, "N"},
      {"rscs: no borrow in", 0xe0f10002, {{1, 1}, {2, 3}}, "C", {{0, 2}}, "C"},
      {"cmp r1, r2: less", 0xe1510002, {{0, 0x55}, {1, 3}, {2, 5}}, "", {{0, 0x55}}, "N"},
      {"cmp r1, r2: greater", 0xe1510002, {{1, 5}, {2, 3}}, "", {}, "C"},
      {"cmn r1, r2", 0xe1710002, {{1, 0xFFFFFFFF}, {2, 1}}, "", {}, "ZC"},
      {"teq r1, r1 keeps C and V", 0xe1310001, {{1, 0x1234}}, "CV", {}, "ZCV"},
      {"ands keeps V", 0xe0110002, {{1, 0xF0}, {2, 0x0F}}, "V", {{0, 0}}, "ZV"},
      {"bics r0, r1, #1", 0xe3d10001, {{1, 1}}, "", {{0, 0}}, "Z"},
      {"mvns r0, r1", 0xe1f00001, {{1, 0}}, "", {{0, 0xFFFFFFFF}}, "N"},
      {"eors r0, r1, r2", 0xe0310002, {{1, 0xFF}, {2, 0xFF}}, "", {{0, 0}}, "Z"},
      {"orr without S keeps flags", 0xe18100a2, {{1, 0x100}, {2, 3}}, "NZCV", {{0, 0x101}}, "NZCV"},
      {"rsb r0, r1, r2, lsl #2", 0xe0610102, {{1, 1}, {2, 3}}, "", {{0, 11}}, ""},
  });
}

// r15 reads as the instruction's address + 8, or + 12 when a register gives the shift amount:
// 100Ch + (4 << 1) = 1014h. Branch offsets count words from + 8, so bl with 3Eh goes to 1008h +
// F8h = 1100h.
TEST_F(InstructionCases, PcAsOperandAndDestination) {
  check({
      {"add r0, pc, #0 reads +8", 0xe28f0000, {}, "", {{0, 0x1008}}, ""},
      {"mov r0, pc reads +8", 0xe1a0000f, {}, "", {{0, 0x1008}}, ""},
      {"add r0, pc, r1, lsl r2: Rn reads +12", 0xe08f0211, {{1, 4}, {2, 1}}, "", {{0, 0x1014}}, ""},
      {"mov r0, pc, lsl r2: Rm reads +12", 0xe1a0021f, {{2, 0}}, "", {{0, 0x100C}}, ""},
      {"mov pc, r1 ignores bits 1-0", 0xe1a0f001, {{1, 0x2003}}, "", {{15, 0x2000}}, ""},
      {"add pc, pc, #4", 0xe28ff004, {}, "", {{15, 0x100C}}, ""},
      {"bl .+0x100", 0xeb00003e, {}, "", {{14, 0x1004}, {15, 0x1100}}, ""},
      {"b .-8", 0xeafffffc, {}, "", {{15, 0xFF8}}, ""},
      {"beq taken", 0x0a000002, {}, "Z", {{15, 0x1010}}, "Z"},
      {"beq not taken", 0x0a000002, {}, "", {{15, 0x1004}}, ""},
  });
}

// Long multiplies put the low word in r0 and the high word in r1. Accumulating has to carry
// between them: FFFFFFFFh + 2 * 3 leaves 5 in r0 and 1 in r1. The S forms set N and Z from the
// result, and this core keeps C and V.
TEST_F(InstructionCases, Multiplies) {
  check({
      {"muls keeps C and V", 0xe0100291, {{1, 0xFFFFFFFF}, {2, 2}}, "CV", {{0, 0xFFFFFFFE}}, "NCV"},
      {"muls: zero", 0xe0100291, {{1, 0x10000}, {2, 0x10000}}, "", {{0, 0}}, "Z"},
      {"mla r0, r1, r2, r3", 0xe0203291, {{1, 3}, {2, 4}, {3, 5}}, "", {{0, 17}}, ""},
      {"umull", 0xe0810392, {{2, 0xFFFFFFFF}, {3, 0xFFFFFFFF}}, "", {{0, 1}, {1, 0xFFFFFFFE}}, ""},
      {"smull", 0xe0c10392, {{2, 0xFFFFFFFF}, {3, 2}}, "", {{0, 0xFFFFFFFE}, {1, 0xFFFFFFFF}}, ""},
      {"smlal carries into the high word",
       0xe0e10392,
       {{0, 0xFFFFFFFF}, {2, 2}, {3, 3}},
       "",
       {{0, 5}, {1, 1}},
       ""},
      {"umlals wraps to zero",
       0xe0b10392,
       {{0, 0xFFFFFFFF}, {1, 0xFFFFFFFF}, {2, 1}, {3, 1}},
       "C",
       {{0, 0}, {1, 0}},
       "ZC"},
  });
}

// mov<cond> r0, #1, with flags where the condition passes and where it fails.
TEST_F(InstructionCases, ConditionCodes) {
  struct Condition {
    uint32_t cond;
    const char* passes;
    const char* fails;
  };
  // For codes 0 to 7 the two flag sets are complements, so testing the wrong flag or the wrong
  // sense fails. The later codes combine flags: 8 needs C set and Z clear, so adding Z alone makes
  // it fail.
  const Condition conditions[] = {
      {0x0, "Z", "NCV"},  {0x1, "NCV", "Z"}, {0x2, "C", "NZV"}, {0x3, "NZV", "C"},
      {0x4, "N", "ZCV"},  {0x5, "ZCV", "N"}, {0x6, "V", "NZC"}, {0x7, "NZC", "V"},
      {0x8, "C", "CZ"},   {0x9, "CZ", "C"},  {0xA, "NV", "N"},  {0xB, "V", "NV"},
      {0xC, "NV", "ZNV"}, {0xD, "Z", "NV"},  {0xE, "NZCV", ""},
  };
  for (const Condition& k : conditions) {
    for (bool pass : {true, false}) {
      // Condition 14 always passes, so it has no failing flags to try.
      if (k.cond == 0xE && !pass) continue;
      SCOPED_TRACE(testing::Message() << "cond " << k.cond << (pass ? " passes" : " fails"));
      arm.set_reg(15, kCodeBase);
      // The machine is reused between rounds, so a 1 left by an earlier pass would hide a mov that
      // did not run.
      arm.set_reg(0, 0);
      code({(k.cond << 28) | 0x03a00001});
      set_flags(pass ? k.passes : k.fails);
      step();
      EXPECT_EQ(arm.reg(0), pass ? 1u : 0u);
      // An instruction whose condition fails still moves r15 on by one word.
      EXPECT_EQ(arm.reg(15), kCodeBase + 4);
    }
  }
}

}  // namespace
}  // namespace card::cpu::test
