/*
 * Packs calendar times into DOS date and time words and unpacks them, using the host's local time
 * zone.
 */
#include "pc/dos/stamp.h"

#include <algorithm>

namespace pc {

Stamp stamp_from_tm(const std::tm& t) {
  if (t.tm_year < 80) return Stamp{0, (1 << 5) | 1};
  const int year = std::min(t.tm_year - 80, 127);
  // Seconds are stored in units of two, so 59 becomes 29 and unpacks as 58.
  return Stamp{
      static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (std::min(t.tm_sec, 59) / 2)),
      static_cast<uint16_t>((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday)};
}

Stamp stamp_from_time(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return stamp_from_tm(tm);
}

std::time_t time_from_stamp(Stamp s) {
  std::tm tm{};
  tm.tm_year = (s.date >> 9) + 80;
  tm.tm_mon = ((s.date >> 5) & 0x0F) - 1;
  tm.tm_mday = s.date & 0x1F;
  tm.tm_hour = s.time >> 11;
  tm.tm_min = (s.time >> 5) & 0x3F;
  tm.tm_sec = (s.time & 0x1F) * 2;
  // A negative value lets mktime work out whether daylight saving time applies.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace pc
