// Modes: banked registers, the status registers, exception entry and the returns from it.
#include <gtest/gtest.h>

#include "arm_fixture.h"

namespace card::cpu::test {
namespace {

using Modes = ArmTest;

TEST_F(Modes, ResetEntersSvcWithInterruptsMasked) {
  arm.set_reg(3, 9);
  arm.set_cpsr(kFiq);
  // FIQ has its own r8, so this value sits in a bank that is out of view after the reset. Going
  // back to FIQ below shows that reset clears hidden banks too.
  arm.set_reg(8, 9);
  arm.reset();
  EXPECT_EQ(arm.cpsr(), kSvc | 0xC0);
  for (int n = 0; n < 16; ++n) EXPECT_EQ(arm.reg(n), 0u) << n;
  arm.set_cpsr(kFiq);
  EXPECT_EQ(arm.reg(8), 0u);
}

TEST_F(Modes, EachModeHasItsOwnBankedRegisters) {
  const uint32_t modes[] = {kUsr, kFiq, kIrq, kSvc, kAbt, kUnd};
  for (uint32_t m : modes) {
    arm.set_cpsr(m);
    // The value names its writer: IRQ, mode 12h, puts 120Dh in r13. Registers without a bank are
    // overwritten by each mode in turn and end with the values of UND, the last one.
    for (int n = 8; n <= 14; ++n) arm.set_reg(n, m << 8 | n);
    arm.set_reg(0, m);
  }
  for (uint32_t m : modes) {
    SCOPED_TRACE(m);
    arm.set_cpsr(m);
    EXPECT_EQ(arm.reg(0), kUnd) << "r0 is shared";
    EXPECT_EQ(arm.reg(13), m << 8 | 13);
    EXPECT_EQ(arm.reg(14), m << 8 | 14);
    const uint32_t r8_owner = m == kFiq ? kFiq : kUnd;  // only FIQ banks r8-r12
    EXPECT_EQ(arm.reg(8), r8_owner << 8 | 8);
    EXPECT_EQ(arm.reg(12), r8_owner << 8 | 12);
  }
  // SYS was not among the modes written, so what it reads here can only have come from USR.
  arm.set_cpsr(kSys);
  EXPECT_EQ(arm.reg(13), kUsr << 8 | 13) << "SYS shares the USR bank";
}

TEST_F(Modes, SpsrBelongsToTheModeAndUserModesHaveNone) {
  arm.set_cpsr(kIrq);
  arm.set_spsr(0x80000010);
  arm.set_cpsr(kSvc);
  arm.set_spsr(0x40000013);
  arm.set_cpsr(kIrq);
  EXPECT_EQ(arm.spsr(), 0x80000010u);
  arm.set_cpsr(kUsr);
  arm.set_spsr(5);
  // The 5 written in USR is dropped, and reading gives 0 and not another mode's SPSR.
  EXPECT_EQ(arm.spsr(), 0u);
  arm.set_cpsr(0x00000005);  // no such mode: the mode stays
  EXPECT_EQ(arm.cpsr(), kUsr);
}

TEST_F(Modes, MsrFieldsAndPrivilege) {
  code({0xe129f001});  // msr cpsr_fc, r1
  // D2h is both interrupt masks (C0h) plus IRQ mode (12h), so one write changes flags, masks and
  // mode together.
  arm.set_reg(1, 0xF00000D2);
  step();
  EXPECT_EQ(arm.cpsr(), 0xF00000D2u) << "SVC may change mode and masks";
  arm.set_cpsr(kUsr);
  arm.set_reg(15, kCodeBase);
  arm.set_reg(1, 0x600000D3);
  step();
  EXPECT_EQ(arm.cpsr(), 0x60000000u | kUsr) << "USR changes only the flags";
  code({0xe128f001});  // msr cpsr_f, r1
  arm.set_cpsr(kSvc);
  arm.set_reg(15, kCodeBase);
  // With only the flags field selected, the D0h in the low byte must be ignored: the masks stay
  // clear and the mode stays SVC.
  arm.set_reg(1, 0x900000D0);
  step();
  EXPECT_EQ(arm.cpsr(), 0x90000000u | kSvc);
}

TEST_F(Modes, MsrToAModeThatDoesNotExistIsRefused) {
  code({0xe321f005});  // msr cpsr_c, #5
  const RunResult r = arm.run(1);
  EXPECT_EQ(r.reason, Stop::Undefined);
  // A refused write leaves the whole CPSR as it was, masks included.
  EXPECT_EQ(arm.cpsr(), kSvc | 0xC0);
}

TEST_F(Modes, MrsAndMsrOfTheSpsr) {
  code({0xe16ff001, 0xe14f0000});  // msr spsr_fsxc, r1; mrs r0, spsr
  arm.set_reg(1, 0x20000010);
  step(2);
  EXPECT_EQ(arm.reg(0), 0x20000010u);
  EXPECT_EQ(arm.spsr(), 0x20000010u);
}

TEST_F(Modes, MovsPcRestoresTheCpsrFromTheSpsr) {
  code({0xe1b0f00e});  // movs pc, lr
  arm.set_reg(13, 0x5555);
  // NZ could not come from the moved value 3001h, so finding it in the CPSR shows that the SPSR
  // was copied and flags were not computed.
  arm.set_spsr(flags_of("NZ") | kUsr);
  arm.set_reg(14, 0x3001);
  step();
  EXPECT_EQ(arm.cpsr(), flags_of("NZ") | kUsr);
  EXPECT_EQ(arm.reg(15), 0x3000u);
  EXPECT_NE(arm.reg(13), 0x5555u) << "USR's own r13";
}

TEST_F(Modes, LdmWithPcAndSBitReturnsFromAnException) {
  code({0xe8fd8001});  // ldmia sp!, {r0, pc}^
  ASSERT_TRUE(arm.write32(0x2000, 7));
  ASSERT_TRUE(arm.write32(0x2004, 0x3000));
  arm.set_reg(13, 0x2000);
  arm.set_spsr(flags_of("C") | kSys);
  step();
  EXPECT_EQ(arm.cpsr(), flags_of("C") | kSys);
  EXPECT_EQ(arm.reg(0), 7u);
  EXPECT_EQ(arm.reg(15), 0x3000u);
  arm.set_cpsr(kSvc);
  // The load switches to SYS as it returns, yet the new base, 2000h + 2 * 4, belongs to the r13 of
  // the mode it started in.
  EXPECT_EQ(arm.reg(13), 0x2008u) << "written back in SVC's bank";
}

TEST_F(Modes, LdmStmWithSBitReachTheUserBank) {
  arm.set_cpsr(kUsr);
  arm.set_reg(13, 0x1313);
  arm.set_reg(14, 0x1414);
  arm.set_cpsr(kIrq);
  arm.set_reg(13, 0xAAAA);
  code({0xe8c02000, 0xe8d06000});  // stmia r0, {r13}^; ldmia r0, {r13, r14}^
  arm.set_reg(0, 0x2000);
  ASSERT_TRUE(arm.write32(0x2004, 0x4444));
  step();
  EXPECT_EQ(word(0x2000), 0x1313u);
  // A value other than the 1313h just stored shows that the load really writes USR's r13.
  ASSERT_TRUE(arm.write32(0x2000, 0x3333));
  step();
  // IRQ is the current mode throughout, and its own r13 must survive both transfers.
  EXPECT_EQ(arm.reg(13), 0xAAAAu);
  arm.set_cpsr(kUsr);
  EXPECT_EQ(arm.reg(13), 0x3333u);
  EXPECT_EQ(arm.reg(14), 0x4444u);
}

TEST_F(Modes, TakeExceptionEntersTheModeWithTheReturnAddress) {
  struct Case {
    Exception e;
    uint32_t mode, vector, lr, masks;
  };
  // Faults and interrupts are taken with r15 on the instruction to return to, and lr lies 4 or 8
  // beyond it. For a SWI r15 has already moved past the instruction, so lr is r15 itself. Each
  // entry masks IRQ (80h); only FIQ also masks FIQ (40h).
  const Case cases[] = {
      {Exception::Undefined, kUnd, 0x04, kCodeBase + 4, 0x80},
      {Exception::Swi, kSvc, 0x08, kCodeBase, 0x80},
      {Exception::PrefetchAbort, kAbt, 0x0C, kCodeBase + 4, 0x80},
      {Exception::DataAbort, kAbt, 0x10, kCodeBase + 8, 0x80},
      {Exception::Irq, kIrq, 0x18, kCodeBase + 4, 0x80},
      {Exception::Fiq, kFiq, 0x1C, kCodeBase + 4, 0xC0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    // Starting with both masks clear shows which ones the entry sets.
    arm.set_cpsr(kUsr | flags_of("ZV"));
    arm.set_reg(15, kCodeBase);
    arm.take_exception(k.e);
    EXPECT_EQ(arm.cpsr(), k.mode | k.masks | flags_of("ZV"));
    EXPECT_EQ(arm.spsr(), kUsr | flags_of("ZV"));
    EXPECT_EQ(arm.reg(14), k.lr);
    EXPECT_EQ(arm.reg(15), k.vector);
  }
}

// A SWI stop followed by take_exception and the handler's movs pc, lr round-trips.
TEST_F(Modes, SwiHandlerRoundTrip) {
  code({0xe1b0f00e}, 0x08);        // the SWI vector: movs pc, lr
  code({0xef000011, 0xe3a00001});  // swi 0x11; mov r0, #1
  arm.set_cpsr(kUsr);
  arm.set_reg(15, kCodeBase);
  ASSERT_EQ(arm.run(5).reason, Stop::Swi);
  arm.take_exception(Exception::Swi);
  // One step runs the handler's movs pc, lr and the other the mov after the SWI. Returning to the
  // SWI itself would leave r0 at 0.
  step(2);
  EXPECT_EQ(arm.cpsr(), kUsr);
  EXPECT_EQ(arm.reg(0), 1u);
}

}  // namespace
}  // namespace card::cpu::test
