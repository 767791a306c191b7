/*
 * Checks the two places where clock stamps meet DOS: the system clock, as five bytes, and the time
 * of an open file. Each case sets a date, reads it back and compares, since DOS stores less than a
 * stamp can hold. Dates outside its range come back as the nearest end of that range, and finer
 * fractions of time are lost.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "resident/filing/filing_fixture.h"
#include "resident/filing/timeset/timeset.h"

namespace resident {
namespace {

using PcClockTest = testing::FilingFixture;

uint64_t stamp_of(DateRec d, TimeRec t) {
  uint64_t s = 0;
  map_time_dos_adfs(d, t, s);
  return s;
}

TEST_F(PcClockTest, ReadsAndSetsTheDosClock) {
  uint8_t bytes[5];
  rd_pc_clock(z, bytes);  // the virtual clock starts at 2026-01-01 12:00:00
  // DOS counts the time of day in timer ticks of about 5.5 centiseconds.
  const int64_t drift = static_cast<int64_t>(stamp_from_bytes(bytes)) -
                        static_cast<int64_t>(stamp_of({1, 1, 2026}, {12, 0, 0, 0}));
  // One tick rounded up to whole centiseconds; the difference is signed because the clock may read
  // either side of noon.
  EXPECT_LT(std::abs(drift), 6);
  struct Case {
    DateRec set;
    DateRec read;
    TimeRec read_time;
  };
  // Each date is set with the time 07:08:09; a date that is out of range loses that time as well.
  const Case cases[] = {
      {{6, 5, 2030}, {6, 5, 2030}, {7, 8, 9, 0}},
      {{1, 1, 2150}, {31, 12, 2099}, {23, 59, 59, 0}},  // DOS's clock ends with 2099
      {{1, 1, 1950}, {1, 1, 1980}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    stamp_to_bytes(stamp_of(c.set, {7, 8, 9, 0}), bytes);
    wr_pc_clock(z, bytes);
    rd_pc_clock(z, bytes);
    DateRec d;
    TimeRec t;
    map_time_adfs_dos(stamp_from_bytes(bytes), d, t);
    EXPECT_TRUE(d == c.read) << d.year << "-" << d.month << "-" << d.day;
    EXPECT_EQ(t.hour, c.read_time.hour);
    EXPECT_EQ(t.minute, c.read_time.minute);
    EXPECT_EQ(t.second, c.read_time.second);
  }
}

TEST_F(PcClockTest, FileTimesOnClosedHandlesAreRefused) {
  TimeRec t;
  DateRec d;
  z.core.using_stdio = 1;
  EXPECT_EQ(dos_get_time(z, 77, t, d), -341);
  EXPECT_EQ(dos_set_time(z, 77, t, d), -344);
  // The exact match also shows that the failed dos_get_time before it printed nothing.
  EXPECT_EQ(console->err, "Vantrel: dos_set_time: invalid handle\n");
}

TEST_F(PcClockTest, FileTimesKeepTheEvenSecondAndStayInsideTheDosRange) {
  struct Case {
    DateRec set;
    TimeRec set_time;
    DateRec read;
    TimeRec read_time;
  };
  const Case cases[] = {
      {{14, 8, 1987}, {12, 30, 31, 57}, {14, 8, 1987}, {12, 30, 30, 0}},
      {{31, 12, 1979}, {23, 0, 0, 0}, {1, 1, 1980}, {0, 0, 0, 0}},
      {{1, 1, 2200}, {1, 0, 0, 0}, {31, 12, 2107}, {23, 59, 58, 0}},
  };
  host_write("F", "x");
  for (const Case& c : cases) {
    uint16_t h = 0;
    ASSERT_EQ(adfs_open(z, "F", kModeUpdate, h), 0);
    // The time calls take the DOS handle, which the table holds under the filing handle.
    const uint16_t dos = z.filing.adfs_files[h].dos_handle;
    ASSERT_EQ(dos_set_time(z, dos, c.set_time, c.set), 0);
    ASSERT_EQ(adfs_close(z, h), 0);
    // Reopening makes sure that the time comes from the file and not from the handle that set it.
    ASSERT_EQ(adfs_open(z, "F", kModeRead, h), 0);
    TimeRec t;
    DateRec d;
    ASSERT_EQ(dos_get_time(z, z.filing.adfs_files[h].dos_handle, t, d), 0);
    ASSERT_EQ(adfs_close(z, h), 0);
    EXPECT_TRUE(d == c.read) << d.year << "-" << d.month << "-" << d.day;
    EXPECT_TRUE(t == c.read_time) << t.hour << ":" << t.minute << ":" << t.second;
  }
}

}  // namespace
}  // namespace resident
