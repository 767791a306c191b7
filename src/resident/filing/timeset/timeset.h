// Time stamps: the coprocessor's 40-bit centisecond count since 00:00 on 1 January 1900,
// local time, against DOS file dates and the PC clock.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

struct DateRec {
  uint16_t day = 1;  // 1 to 31
  uint16_t month = 1;
  uint16_t year = 1900;  // the full number
  bool operator==(const DateRec&) const = default;
};

struct TimeRec {
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t centisecond = 0;
  bool operator==(const TimeRec&) const = default;
};

constexpr uint64_t kStampMask = (uint64_t{1} << 40) - 1;

bool is_leap_year(int year);
// Leap years from 1900 up to year - 1.
int32_t leap_days_before(int year);
// 1 for 1 January.
int day_of_year(const DateRec& date);
void days_to_date(int32_t day_number, DateRec& date);
void month_day(int year, int yday, uint16_t& month, uint16_t& day);

void map_time_dos_adfs(const DateRec& date, const TimeRec& time, uint64_t& stamp);
void map_time_adfs_dos(uint64_t stamp, DateRec& date, TimeRec& time);

// The stamp as the clock carries it: five bytes, most significant first.
uint64_t stamp_from_bytes(const uint8_t bytes[5]);
void stamp_to_bytes(uint64_t stamp, uint8_t bytes[5]);

// The packed words of a DOS directory entry; a date outside 1980 to 2107 is pinned to the
// nearest end of that range.
void dos_file_words(DateRec date, TimeRec time, uint16_t& time_word, uint16_t& date_word);

// INT 21h 5700h and 5701h on a DOS handle; DOS puts the new date on the file at its close.
int dos_get_time(Zembrin& z, uint16_t handle, TimeRec& time, DateRec& date);
int dos_set_time(Zembrin& z, uint16_t handle, const TimeRec& time, const DateRec& date);

// The PC's date and time (INT 21h 2Ah and 2Ch) as the five bytes that the clock module's
// `wr_clock` takes.
void rd_pc_clock(Zembrin& z, uint8_t stamp[5]);
// Sets the PC's date and time (2Bh, 2Dh) from five stamp bytes.
void wr_pc_clock(Zembrin& z, const uint8_t stamp[5]);

}  // namespace resident
