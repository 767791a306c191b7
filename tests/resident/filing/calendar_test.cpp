/*
 * Checks the conversion between DOS dates and times and the filing stamp, a count of centiseconds
 * from the start of 1900. A table of fixed pairs runs in both directions, and the last centisecond
 * of a year is stepped over into the next. The remaining tests probe the leap year and day
 * helpers, fields out of range, the largest stamp, and dates that DOS's packed words cannot hold.
 */
#include <gtest/gtest.h>

#include "resident/filing/timeset/timeset.h"

namespace resident {
namespace {

struct StampCase {
  DateRec date;
  TimeRec time;
  // Whole days since 1 January 1900 times 8,640,000, plus the centiseconds of the day: 1 January
  // 1980 is 80 * 365 + 19 leap days = 29,219 days, so 252,452,160,000.
  uint64_t stamp;
};

constexpr StampCase kStamps[] = {
    {{1, 1, 1900}, {0, 0, 0, 0}, 0},
    {{1, 1, 1980}, {0, 0, 0, 0}, 252'452'160'000},
    {{29, 2, 1988}, {0, 0, 0, 0}, 278'208'000'000},
    {{31, 12, 1987}, {23, 59, 58, 0}, 277'698'239'800},
    {{1, 1, 1988}, {0, 0, 0, 0}, 277'698'240'000},
    {{31, 12, 1900}, {0, 0, 0, 0}, 364ull * 8'640'000},
    {{1, 3, 1900}, {0, 0, 0, 0}, 59ull * 8'640'000},      // 1900 was no leap year
    {{1, 3, 2000}, {0, 0, 0, 0}, 36'584ull * 8'640'000},  // 2000 was one
    {{31, 12, 2107}, {23, 59, 58, 0}, 656'380'799'800},
    {{14, 8, 1987}, {12, 30, 31, 57}, 276'493'143'157},
};

TEST(StampTest, ConvertsBothWaysExactly) {
  for (const StampCase& c : kStamps) {
    uint64_t stamp = 0;
    map_time_dos_adfs(c.date, c.time, stamp);
    EXPECT_EQ(stamp, c.stamp) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    DateRec d;
    TimeRec t;
    map_time_adfs_dos(c.stamp, d, t);
    EXPECT_TRUE(d == c.date) << d.year << "-" << d.month << "-" << d.day;
    EXPECT_TRUE(t == c.time) << t.hour << ":" << t.minute << ":" << t.second << "."
                             << t.centisecond;
  }
}

TEST(StampTest, EveryLastDayOfTheYearRoundTrips) {
  // The years stop short of 2248, where five bytes run out, so stamp + 1 still fits.
  for (int year = 1900; year < 2240; ++year) {
    const DateRec date{31, 12, static_cast<uint16_t>(year)};
    uint64_t stamp = 0;
    map_time_dos_adfs(date, {23, 59, 59, 99}, stamp);
    DateRec d;
    TimeRec t;
    map_time_adfs_dos(stamp, d, t);
    ASSERT_EQ(d.year, year);
    ASSERT_EQ(d.month, 12);
    ASSERT_EQ(d.day, 31);
    map_time_adfs_dos(stamp + 1, d, t);  // the next centisecond is the new year
    ASSERT_EQ(d.year, year + 1);
    ASSERT_EQ(d.month, 1);
    ASSERT_EQ(d.day, 1);
  }
}

TEST(StampTest, CalendarHelpers) {
  EXPECT_TRUE(is_leap_year(1988));
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_FALSE(is_leap_year(1900));
  EXPECT_FALSE(is_leap_year(2100));
  EXPECT_EQ(leap_days_before(1900), 0);
  EXPECT_EQ(leap_days_before(1905), 1);
  EXPECT_EQ(day_of_year({31, 12, 1988}), 366);
  EXPECT_EQ(day_of_year({1, 3, 1987}), 60);
  uint16_t month = 0, day = 0;
  // Days count from 1: 31 + 29 = 60 is 29 February in 1988, while in 1987 day 60 is already 1
  // March.
  month_day(1988, 60, month, day);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 29);
}

TEST(StampTest, DamagedDatesAndTheTopOfTheRangeDoNotCrash) {
  uint64_t stamp = 1;
  map_time_dos_adfs({0, 0, 1980}, {31, 63, 62, 0}, stamp);  // fields a bad DOS entry can hold
  EXPECT_GT(stamp, 0u);
  DateRec d;
  TimeRec t;
  // Five bytes hold 2^40 - 1 centiseconds, or 127,258 whole days and a part, which falls on 3 June
  // 2248.
  map_time_adfs_dos(kStampMask, d, t);
  EXPECT_EQ(d.year, 2248);
  uint8_t bytes[5];
  stamp_to_bytes(0x0102030405ull, bytes);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[4], 5);
  EXPECT_EQ(stamp_from_bytes(bytes), 0x0102030405ull);
}

TEST(StampTest, DosWordsDropOddSecondsAndClampTheYear) {
  struct Case {
    DateRec date;
    TimeRec time;
    // Seconds are stored halved and years from 1980: 12:30:31.57 packs as 12, 30 and 31 / 2 = 15,
    // and 1987 as 7.
    uint16_t time_word, date_word;
  };
  const Case cases[] = {
      {{14, 8, 1987}, {12, 30, 31, 57}, 12 << 11 | 30 << 5 | 15, 7 << 9 | 8 << 5 | 14},
      {{1, 1, 1980}, {0, 0, 0, 0}, 0, 1 << 5 | 1},
      {{31, 12, 2107}, {23, 59, 59, 0}, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
      // Before 1980: the first moment DOS can hold; after 2107: the last.
      {{31, 12, 1979}, {23, 59, 59, 0}, 0, 1 << 5 | 1},
      {{1, 1, 1900}, {0, 0, 0, 0}, 0, 1 << 5 | 1},
      {{1, 1, 2108}, {0, 0, 0, 0}, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
      {{3, 6, 2248}, {1, 2, 3, 4}, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
  };
  for (const Case& c : cases) {
    uint16_t t = 0, d = 0;
    dos_file_words(c.date, c.time, t, d);
    EXPECT_EQ(t, c.time_word) << c.date.year;
    EXPECT_EQ(d, c.date_word) << c.date.year;
  }
}

}  // namespace
}  // namespace resident
