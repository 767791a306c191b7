/*
 * Keeps DOS's date as a day count and reads the time from the BIOS tick count in emulated memory.
 * Reading or setting either goes through catch_up, which turns the BIOS midnight flag into one
 * more day, so the date keeps step with the ticks. Apart from that, set_date changes only the day
 * count and set_time only the ticks, while stamp packs both into the form a directory entry uses.
 */
#include "pc/dos/dos_clock.h"

#include <algorithm>

namespace pc {

namespace {
constexpr uint16_t kTickCount = 0x006C;
constexpr uint16_t kMidnightFlag = 0x0070;
constexpr uint64_t kTicksPerDay = 0x1800B0;

// Days from 1970-01-01 of a civil date (H. Hinnant's algorithm).
int32_t days_from_civil(int y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end of its year. 1980-01-01 becomes
  // day 306 of year 1979 and comes out as 3652.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int32_t>(doe) - 719468;
}

DosDate civil_from_days(int32_t z) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int y = static_cast<int>(yoe) + era * 400 + (m <= 2);
  return {static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
}

const int32_t kEpoch1980 = days_from_civil(1980, 1, 1);
}  // namespace

DosClock::DosClock(Machine& m) : m_(m) {
  const std::tm t = m.clock().start_local();
  days_ = days_from_civil(t.tm_year + 1900, static_cast<unsigned>(t.tm_mon + 1),
                          static_cast<unsigned>(t.tm_mday)) -
          kEpoch1980;
}

bool DosClock::valid(DosDate d) {
  static constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1980 || d.year > 2099 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  // Dividing by 4 is enough for leap years here, since 2000 is one and 2100 lies outside the
  // range.
  const uint8_t last = d.month == 2 && d.year % 4 == 0 ? 29 : kDays[d.month - 1];
  return d.day <= last;
}

void DosClock::catch_up() {
  Memory& mem = m_.mem();
  if (mem.read8(Machine::kBiosDataSeg, kMidnightFlag) == 0) return;
  mem.write8(Machine::kBiosDataSeg, kMidnightFlag, 0);
  ++days_;
}

DosDate DosClock::date() {
  catch_up();
  return civil_from_days(days_ + kEpoch1980);
}

// days_ is negative for a start before 1980, and the added 7 keeps the remainder from going below
// zero: -1 gives 8 % 7 = 1, a Monday.
uint8_t DosClock::weekday() {
  catch_up();
  // 1980-01-01 was a Tuesday.
  return static_cast<uint8_t>((days_ % 7 + 7 + 2) % 7);
}

bool DosClock::set_date(DosDate d) {
  if (!valid(d)) return false;
  // A midnight still pending belongs to the old date; taken in later, it would push the new date
  // on by a day.
  catch_up();
  days_ = days_from_civil(d.year, d.month, d.day) - kEpoch1980;
  return true;
}

DosTime DosClock::time() {
  catch_up();
  const uint64_t ticks = m_.mem().read32(Machine::kBiosDataSeg, kTickCount) % kTicksPerDay;
  const uint64_t cs = ticks * 65536 * 100 / Machine::kPitHz;
  return {static_cast<uint8_t>(cs / 360000), static_cast<uint8_t>(cs / 6000 % 60),
          static_cast<uint8_t>(cs / 100 % 60), static_cast<uint8_t>(cs % 100)};
}

bool DosClock::set_time(DosTime t) {
  if (t.hour > 23 || t.minute > 59 || t.second > 59 || t.hundredths > 99) return false;
  catch_up();
  const uint64_t cs = ((uint64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
  // Rounded up, so that reading it back gives the time set.
  const uint64_t ticks = (cs * Machine::kPitHz + 65536 * 100 - 1) / (65536 * 100);
  // Capped at the last tick of the day, as time() would read a full day's count as midnight.
  m_.mem().write32(Machine::kBiosDataSeg, kTickCount,
                   static_cast<uint32_t>(std::min(ticks, kTicksPerDay - 1)));
  return true;
}

// Seconds are halved to fit five bits, so an odd one is lost: 12:00:13 is stamped as 12:00:12.
Stamp DosClock::stamp() {
  const DosDate d = date();
  const DosTime t = time();
  return Stamp{static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2)),
               static_cast<uint16_t>(((d.year - 1980) << 9) | (d.month << 5) | d.day)};
}

}  // namespace pc
