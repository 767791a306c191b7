// DOS's date and time over the machine's clock and the BIOS tick count.
#include "pc/dos/dos_fixture.h"

namespace pc::testing {
namespace {

// Each helper loads the registers of one INT 21h function: 2Ah and 2Ch read the date and time, 2Bh
// and 2Dh set them. The setters return AL, which is 00h when the value was taken and FFh when it
// was refused.
struct ClockTest : DosTest {
  Regs date() { return call(Regs{.ax = 0x2A00}); }
  Regs time() { return call(Regs{.ax = 0x2C00}); }
  uint8_t set_date(uint16_t y, uint8_t m, uint8_t d) {
    Regs r{.ax = 0x2B00, .cx = y};
    r.set_dh(m);
    r.set_dl(d);
    return call(r).al();
  }
  uint8_t set_time(uint8_t h, uint8_t m, uint8_t s, uint8_t hs) {
    Regs r{.ax = 0x2D00};
    r.set_ch(h);
    r.set_cl(m);
    r.set_dh(s);
    r.set_dl(hs);
    return call(r).al();
  }
  // Lets the timer run for `ns` and delivers its ticks.
  void run_for(uint64_t ns) {
    // Moving the clock comes first, so that the safe point finds the ticks that have fallen due.
    clock->advance(ns);
    pc.machine().safe_point();
  }
};

TEST_F(ClockTest, StartsFromTheMachinesSwitchOnTime) {
  const Regs d = date();
  EXPECT_EQ(d.cx, 2026);
  EXPECT_EQ(d.dh(), 1);
  EXPECT_EQ(d.dl(), 1);
  EXPECT_EQ(d.al(), 4);  // a Thursday
  const Regs t = time();
  // Ticks have a resolution of 5-6 hundredths: the start reads within one of 12:00.
  const int cs = ((t.ch() * 60 + t.cl()) * 60 + t.dh()) * 100 + t.dl();
  EXPECT_NEAR(cs, 12 * 360000, 6);
}

TEST_F(ClockTest, DateRoundTripsAndIsValidated) {
  const struct {
    uint16_t year;
    uint8_t month, day;
    bool valid;
    uint8_t weekday;
  } cases[] = {
      {1980, 1, 1, true, 2},    {2099, 12, 31, true, 4}, {2024, 2, 29, true, 4},
      {2000, 2, 29, true, 2},   {2100, 2, 28, false, 0}, {2023, 2, 29, false, 0},
      {1979, 12, 31, false, 0}, {2026, 4, 31, false, 0}, {2026, 13, 1, false, 0},
      {2026, 0, 1, false, 0},   {2026, 1, 0, false, 0},  {2026, 12, 31, true, 4},
  };
  // The year range is 1980 to 2099: 2100-02-28 is a real day but is refused for its year. A
  // refused case has no weekday to compare, so its 0 is never read.
  for (const auto& c : cases) {
    ASSERT_EQ(set_date(c.year, c.month, c.day), c.valid ? 0x00 : 0xFF)
        << c.year << "-" << int(c.month);
    if (!c.valid) continue;
    const Regs d = date();
    EXPECT_EQ(d.cx, c.year);
    EXPECT_EQ(d.dh(), c.month);
    EXPECT_EQ(d.dl(), c.day);
    EXPECT_EQ(d.al(), c.weekday) << c.year << "-" << int(c.month) << "-" << int(c.day);
  }
}

TEST_F(ClockTest, TimeRoundTripsToTheSecondAndWritesTheTickCount) {
  const struct { uint8_t h, m, s; } cases[] = {{0, 0, 0}, {23, 59, 59}, {12, 34, 56}, {7, 0, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(set_time(c.h, c.m, c.s, 0), 0x00);
    const Regs t = time();
    EXPECT_EQ(t.ch(), c.h);
    EXPECT_EQ(t.cl(), c.m);
    EXPECT_EQ(t.dh(), c.s);
    // The hundredths went in as 0 but may read back as up to one tick, about 5.5 hundredths.
    EXPECT_LT(t.dl(), 6);
  }
  set_time(1, 0, 0, 0);
  // An hour is 3600 s at 18.2065 ticks a second, or 65543.4 ticks. Rounded down, the count would
  // read back as 00:59:59.
  EXPECT_EQ(mem().read32(0x40, 0x6C), 65544u);  // one hour of ticks, rounded up
  EXPECT_EQ(set_time(24, 0, 0, 0), 0xFF);
  EXPECT_EQ(set_time(0, 60, 0, 0), 0xFF);
  EXPECT_EQ(set_time(0, 0, 60, 0), 0xFF);
  EXPECT_EQ(set_time(0, 0, 0, 100), 0xFF);
  EXPECT_EQ(mem().read32(0x40, 0x6C), 65544u);  // a refused time changes nothing
}

TEST_F(ClockTest, MidnightMovesTheDateOn) {
  set_date(2024, 2, 28);
  set_time(23, 59, 59, 0);
  run_for(2'000'000'000);
  // The time is asked for before the date here, and the new day must survive that; the second
  // crossing below asks for the date straight away.
  EXPECT_EQ(time().ch(), 0);
  const Regs d = date();
  EXPECT_EQ(d.dh(), 2);
  EXPECT_EQ(d.dl(), 29);
  EXPECT_EQ(mem().read8(0x40, 0x70), 0);  // DOS took the flag
  set_time(23, 59, 59, 0);
  run_for(2'000'000'000);
  EXPECT_EQ(date().dh(), 3);
  EXPECT_EQ(date().dl(), 1);
}

TEST_F(ClockTest, TimeMovesWithTheTimer) {
  set_time(10, 0, 0, 0);
  run_for(91ull * 1'000'000'000);
  // 91 s hold 1656.8 ticks. With 1656 of them counted, the clock stands 90.99 s past ten, so the
  // second reads 30 and not 31.
  const Regs t = time();
  EXPECT_EQ(t.ch(), 10);
  EXPECT_EQ(t.cl(), 1);
  EXPECT_EQ(t.dh(), 30);
}

}  // namespace
}  // namespace pc::testing
