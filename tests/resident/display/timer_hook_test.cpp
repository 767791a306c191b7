/*
 * Checks the timer interrupt hook and the 5-byte clock and interval timer it advances in
 * hundredths of a second. grab_ints() installs the hook and rlse_ints() takes it out; between the
 * two, each tick moves both counters, may send events to the peer and goes on to the BIOS. Tests
 * preset counters or event masks before hooking, let a chosen number of ticks pass, and compare
 * the counters and the bytes sent.
 */
#include "resident/display/timer_hook.h"

#include <array>

#include "resident/support/peer_fixture.h"
#include "resident/zembrin.h"

namespace resident {
namespace {

struct TimerHookTest : testing::PeerFixture {
  pc::Machine& m = pc.machine();

  // Lets n timer interrupts happen, each reached at a port access as on the PC.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      clock->advance(m.ns_to_next_tick());
      z.pc.inp(0x80);
    }
  }
  uint32_t bios_ticks() { return m.mem().read32(0x40, 0x6C); }
  std::array<uint8_t, 5> read(void (*rd)(Zembrin&, uint8_t*)) {
    std::array<uint8_t, 5> b{};
    rd(z, b.data());
    return b;
  }
  // The counters are held least significant byte first, so the bytes are taken from the last to
  // the first: {4, 0, 0, 0, 0} gives 4.
  uint64_t count(const std::array<uint8_t, 5>& c) {
    uint64_t v = 0;
    for (auto it = c.rbegin(); it != c.rend(); ++it) v = (v << 8) | *it;
    return v;
  }
};

TEST_F(TimerHookTest, TenTicksAdvanceTheClockBy55CentisecondsAndStillReachTheBios) {
  grab_ints(z);
  const uint32_t before = bios_ticks();
  ticks(10);
  // A tick lasts about 5.5 hundredths, which whole steps of 6 and 5 keep up with: 6 after one
  // tick, 11 after two, 17 after three and 55 after ten.
  EXPECT_EQ(count(z.devices.clock), 55u);
  EXPECT_EQ(count(z.devices.timer), 55u);
  EXPECT_EQ(bios_ticks(), before + 10);
  EXPECT_TRUE(peer.written(1).empty());  // no events enabled
}

TEST_F(TimerHookTest, TheClockWrapsAt40Bits) {
  z.devices.clock = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF};
  grab_ints(z);
  ticks(1);
  // The start value is 2 short of 2 to the power 40, so the first step of 6 passes zero and ends
  // at 4.
  EXPECT_EQ(count(z.devices.clock), 4u);
}

TEST_F(TimerHookTest, TheIntervalTimerPassingZeroRaisesEvent5AndCountsOn) {
  // All ones stands for -1, one short of zero; the step of 6 crosses it and leaves 5.
  z.devices.timer = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  z.devices.event_mask[5] = 0xFF;
  grab_ints(z);
  ticks(1);
  EXPECT_EQ(peer.written(1), (std::vector<uint8_t>{0, 0, 0, 5}));
  EXPECT_EQ(count(z.devices.timer), 5u);
  ticks(3);
  EXPECT_EQ(peer.written(1).size(), 4u);  // once only
}

TEST_F(TimerHookTest, Event4GoesOutOnEveryTickAndALostByteDoesNotStopTheClock) {
  z.devices.event_mask[4] = 0xFF;
  grab_ints(z);
  ticks(2);
  EXPECT_EQ(peer.written(1), (std::vector<uint8_t>{0, 0, 0, 4, 0, 0, 0, 4}));
  // With the peer stalled the third event is lost and the total stays at 8 bytes, yet the clock
  // still takes its step, from 11 to 17.
  peer.stall(1);
  ticks(1);
  EXPECT_EQ(peer.written(1).size(), 8u);
  EXPECT_EQ(count(z.devices.clock), 17u);
}

TEST_F(TimerHookTest, HooksAreInstalledOnceAndPutBack) {
  const pc::FarPtr timer = m.vector(0x08), brk = m.vector(0x23);
  grab_ints(z);
  grab_ints(z);  // a second hook would chain to itself
  EXPECT_EQ(m.vector(0x08), (pc::FarPtr{z.pc.cs(), layout::kClockTick}));
  EXPECT_EQ(m.vector(0x23), (pc::FarPtr{z.pc.cs(), layout::kBreakIret}));
  // 0xCF is the IRET instruction, so the break vector leads to a handler that returns at once.
  EXPECT_EQ(m.mem().read8(z.pc.cs(), layout::kBreakIret), 0xCF);
  ticks(2);
  EXPECT_EQ(count(z.devices.clock), 11u);
  rlse_ints(z);
  rlse_ints(z);
  EXPECT_EQ(m.vector(0x08), timer);
  EXPECT_EQ(m.vector(0x23), brk);
  ticks(4);
  EXPECT_EQ(count(z.devices.clock), 11u);  // outside a connection time stands still
}

TEST_F(TimerHookTest, ClockAndTimerTravelMostSignificantByteFirst) {
  const uint8_t in[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
  wr_timer(z, in);
  EXPECT_EQ(z.devices.timer, (std::array<uint8_t, 5>{0x05, 0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(read(rd_timer), (std::array<uint8_t, 5>{0x01, 0x02, 0x03, 0x04, 0x05}));
  // 00:00 on 1 January 1900 plus 3,786,825,600 seconds is 00:00 on 1 January 2020.
  const uint64_t stamp = 378682560000ull + 12ull * 360000;
  uint8_t c[5];
  // The first byte takes the top 8 of the 40 bits, a shift by 32, and the last takes the lowest 8.
  for (int i = 0; i < 5; ++i) c[i] = static_cast<uint8_t>(stamp >> (8 * (4 - i)));
  wr_clock(z, c);
  EXPECT_EQ(read(rd_clock), (std::array<uint8_t, 5>{c[0], c[1], c[2], c[3], c[4]}));
  pc::Regs r = z.pc.regs();
  // DOS function 0x2A returns the year in CX, and 0x2C below returns the hour in CH.
  r.ax = 0x2A00;
  z.pc.int86(0x21, r);
  EXPECT_EQ(r.cx, 2020);  // the PC's clock was set from it
  r.ax = 0x2C00;
  z.pc.int86(0x21, r);
  EXPECT_EQ(r.ch(), 12);
}

TEST_F(TimerHookTest, Ms54WaitsForOneTickAndNeverWithoutTheHook) {
  const uint32_t before = bios_ticks();
  // Without the hook no tick would be noticed, so the call has to return at once instead of
  // waiting for one.
  ms54(z);
  EXPECT_EQ(bios_ticks(), before);
  grab_ints(z);
  ms54(z);
  EXPECT_EQ(bios_ticks(), before + 1);
  EXPECT_EQ(z.devices.tick_flag, 0);
}

}  // namespace
}  // namespace resident
