/*
 * Tests the keyboard buffer and INT 16h, with keys pushed straight into the Keyboard and read back
 * through the interrupt as a program would. AH=00h takes a key, AH=01h looks at the next one and
 * AH=02h gives the shift state. The later tests cover what happens when no key is there: the
 * machine waits, rests or powers off, depending on whether the console's input has ended and
 * whether anything else is going on.
 */
#include "pc/bios/keyboard.h"

#include "pc/bios/bios_fixture.h"

namespace pc::test {
namespace {

struct KeyboardTest : BiosTest {
  Keyboard& kb = bios.keyboard();
  uint8_t shift() { return call(0x16, 0x0200).al(); }
};

TEST_F(KeyboardTest, KeysComeOutInOrderAndPeekLeavesThem) {
  ASSERT_TRUE(kb.push(0x1E, 'a'));
  ASSERT_TRUE(kb.push(0x30, 'b'));
  Regs r = call(0x16, 0x0100);
  EXPECT_FALSE(r.zf());
  EXPECT_EQ(r.ax, 0x1E61);
  EXPECT_EQ(call(0x16, 0x0000).ax, 0x1E61);
  EXPECT_EQ(call(0x16, 0x0000).ax, 0x3062);
  // With the buffer empty only ZF answers: AX comes back as it went in, the odd FFh in AL
  // included.
  r = call(0x16, 0x01FF);
  EXPECT_TRUE(r.zf());
  EXPECT_EQ(r.ax, 0x01FF);
}

// Three rounds move the pointers on by 45 keys, more than the buffer holds, so head and tail must
// both wrap.
TEST_F(KeyboardTest, BufferHoldsFifteenKeysAndWrapsInTheDataArea) {
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(kb.push(0x02, static_cast<uint8_t>('a' + i)));
    EXPECT_TRUE(kb.full());
    EXPECT_FALSE(kb.push(0x03, 'x'));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(call(0x16, 0x0000).al(), 'a' + i);
    EXPECT_TRUE(kb.empty());
  }
  const uint16_t head = bda16(bda::kKbHead);
  EXPECT_GE(head, bda::kKbBuffer);
  EXPECT_LT(head, bda::kKbBufferEnd);
}

// A program can write anything over the pointers in the data area. Bad values must read as an
// empty buffer, and the next push must put them right.
TEST_F(KeyboardTest, ScribbledBufferPointersReadAsEmpty) {
  mem.write16(bda::kSeg, bda::kKbHead, 0x1234);
  mem.write16(bda::kSeg, bda::kKbTail, 0x0021);
  EXPECT_TRUE(call(0x16, 0x0100).zf());
  EXPECT_TRUE(kb.push(0x1E, 'a'));
  EXPECT_EQ(call(0x16, 0x0000).ax, 0x1E61);
}

// The shift state follows the key last read, not the key last pushed, so a program that reads F1
// and then asks for the shifts gets the pair that belongs together.
TEST_F(KeyboardTest, ModifiersAreHeldWhileTheirKeyIsRead) {
  EXPECT_EQ(shift(), bda::kNumLock);     // as the BIOS leaves it at power on
  kb.push(0x54, 0x00, bda::kLeftShift);  // Shift+F1
  kb.push(0x5E, 0x00, bda::kCtrl);       // Ctrl+F1
  EXPECT_EQ(call(0x16, 0x0000).ax, 0x5400);
  EXPECT_EQ(shift(), bda::kNumLock | bda::kLeftShift);
  EXPECT_EQ(call(0x16, 0x0000).ax, 0x5E00);
  EXPECT_EQ(shift(), bda::kNumLock | bda::kCtrl);
  EXPECT_TRUE(call(0x16, 0x0100).zf());  // nothing left: the keys are let go
  EXPECT_EQ(shift(), bda::kNumLock);
}

TEST_F(KeyboardTest, ShiftPressedAloneIsSeenOnce) {
  kb.press_shift();
  EXPECT_EQ(shift() & bda::kLeftShift, bda::kLeftShift);
  EXPECT_EQ(shift() & bda::kLeftShift, 0);
}

TEST_F(KeyboardTest, InsToggleSticks) {
  kb.push(0x52, 0x00);
  EXPECT_EQ(shift() & bda::kInsert, bda::kInsert);
  kb.push(0x52, 0x00);
  EXPECT_EQ(shift() & bda::kInsert, 0);
}

TEST_F(KeyboardTest, WaitingForAKeyLetsTheTimerRun) {
  console.ended = false;
  int waits = 0;
  console.on_wait = [&] {
    // Enter arrives during the 40th wait, so at least 39 full waits have passed by then.
    if (++waits == 40) kb.push(0x1C, 0x0D);
  };
  const uint64_t before = m.ticks_delivered();
  const uint32_t count = mem.read32(bda::kSeg, 0x006C);
  EXPECT_EQ(call(0x16, 0x0000).ax, 0x1C0D);
  // Each wait ran the virtual clock on to the next tick, and INT 08h counted it.
  EXPECT_GE(m.ticks_delivered() - before, 39u);
  EXPECT_EQ(mem.read32(bda::kSeg, 0x006C) - count, m.ticks_delivered() - before);
}

TEST_F(KeyboardTest, WaitingWithNoInputLeftPowersOffCleanly) {
  try {
    call(0x16, 0x0000);
    FAIL() << "the wait returned";
  } catch (const PowerOff& off) {
    EXPECT_EQ(off.status, 0);
  }
}

TEST_F(KeyboardTest, EndlessPollingWithNoInputLeftPowersOff) {
  int polls = 0;
  try {
    // The bound of twice the limit only ends the loop should the power-off fail to come.
    for (; polls < 2 * int{Keyboard::kIdlePollLimit}; ++polls) call(0x16, 0x0100);
  } catch (const PowerOff& off) {
    EXPECT_EQ(off.status, 0);
  }
  // The call that throws skips ++polls, so the count is one short of the calls made.
  EXPECT_EQ(polls + 1, int{Keyboard::kIdlePollLimit});
}

TEST_F(KeyboardTest, PageStopWaitingForShiftWithNoInputLeftPowersOff) {
  EXPECT_THROW(for (uint32_t i = 0; i <= Keyboard::kIdlePollLimit; ++i) call(0x16, 0x0200),
               PowerOff);
}

TEST_F(KeyboardTest, PollingWhileTheMachineWorksGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"card activity", [&] { m.note_activity(); }},
      {"screen output", [&] { call(0x10, 0x0E2E); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t i = 0; i < Keyboard::kIdlePollLimit + 10; ++i) {
      // Activity before each poll restarts the idle count, so going past the limit must not power
      // off.
      c.between();
      ASSERT_NO_THROW(call(0x16, 0x0100));
    }
  }
}

TEST_F(KeyboardTest, PollsWithInputStillOpenNeverPowerOffAndRest) {
  console.ended = false;
  for (uint32_t i = 0; i < Keyboard::kIdlePollLimit + 10; ++i) ASSERT_TRUE(call(0x16, 0x0100).zf());
  EXPECT_GT(console.waits, 0);
}

}  // namespace
}  // namespace pc::test
