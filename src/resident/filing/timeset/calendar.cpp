// The Gregorian calendar from 1900 and the two conversions of a stamp.
#include <algorithm>

#include "resident/filing/timeset/timeset.h"

namespace resident {

namespace {

// Converts between DOS date and time fields and a stamp counting centiseconds from the start of 1
// January 1900, by way of a day number in which that day is 0. Days of the year count from 1, and
// the table gives the days before each month, with a second row for leap years. The byte functions
// store a stamp in five bytes, most significant first.
constexpr int32_t kCumulativeDays[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

constexpr int64_t kCsPerDay = 8'640'000;

int32_t leaps_up_to(int year) {
  return year / 4 - year / 100 + year / 400;
}

int32_t day_number_of(int year, int yday) {
  return 365 * (year - 1900) + leap_days_before(year) + yday - 1;
}

}  // namespace

bool is_leap_year(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t leap_days_before(int year) {
  // Leap days from 1900 up to but not including the year: 1904 gives 0 and 1905 gives 1.
  return leaps_up_to(year - 1) - leaps_up_to(1899);
}

int day_of_year(const DateRec& date) {
  // A month field out of 1 to 12 (a damaged DOS date) is taken as the nearest month.
  const int month = std::clamp<int>(date.month, 1, 12);
  return kCumulativeDays[is_leap_year(date.year)][month - 1] + date.day;
}

// Day 60 passes 59 in a common year, giving 1 March; in a leap year it does not pass 60, giving 29
// February.
void month_day(int year, int yday, uint16_t& month, uint16_t& day) {
  const int32_t* row = kCumulativeDays[is_leap_year(year)];
  int m = 1;
  while (m < 12 && row[m] < yday) ++m;
  month = static_cast<uint16_t>(m);
  day = static_cast<uint16_t>(yday - row[m - 1]);
}

void days_to_date(int32_t day_number, DateRec& date) {
  // Dividing by 365 ignores leap days, so the guess can be late but not early. Day 1825 suggests
  // 1905, which starts at 1826, so the year steps back to 1904 and the date is 31 December.
  int year = 1900 + day_number / 365;
  while (day_number_of(year, 1) > day_number) --year;
  date.year = static_cast<uint16_t>(year);
  month_day(year, day_number - day_number_of(year, 1) + 1, date.month, date.day);
}

void map_time_dos_adfs(const DateRec& date, const TimeRec& time, uint64_t& stamp) {
  const int64_t days = day_number_of(date.year, day_of_year(date));
  const int64_t cs =
      (((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second) * 100 + time.centisecond;
  // Dates before 1900 give a negative count and become 0; counts too large are held at kStampMask.
  stamp = static_cast<uint64_t>(std::clamp<int64_t>(cs, 0, kStampMask));
}

void map_time_adfs_dos(uint64_t stamp, DateRec& date, TimeRec& time) {
  stamp &= kStampMask;
  const auto days = static_cast<int32_t>(stamp / kCsPerDay);
  const auto rest = static_cast<uint32_t>(stamp % kCsPerDay);
  time.hour = static_cast<uint16_t>(rest / 360'000);
  time.minute = static_cast<uint16_t>(rest % 360'000 / 6'000);
  time.second = static_cast<uint16_t>(rest % 6'000 / 100);
  time.centisecond = static_cast<uint16_t>(rest % 100);
  days_to_date(days, date);
}

uint64_t stamp_from_bytes(const uint8_t bytes[5]) {
  uint64_t s = 0;
  for (int i = 0; i < 5; ++i) s = s << 8 | bytes[i];
  return s;
}

void stamp_to_bytes(uint64_t stamp, uint8_t bytes[5]) {
  for (int i = 4; i >= 0; --i, stamp >>= 8) bytes[i] = static_cast<uint8_t>(stamp);
}

}  // namespace resident
