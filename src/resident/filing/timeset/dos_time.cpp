// A DOS file's date and time, and the PC clock, in the records the conversions take.
#include <algorithm>

#include "resident/display/messages.h"
#include "resident/filing/timeset/timeset.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// Reading and setting have separate codes, so a caller can tell from the number alone which of the
// two calls failed.
constexpr int kGetBadFunction = -340;
constexpr int kGetBadHandle = -341;
constexpr int kGetFailed = -342;
constexpr int kSetBadFunction = -343;
constexpr int kSetBadHandle = -344;
constexpr int kSetFailed = -345;

// DOS keeps years 1980 to 2107 in a file date and 1980 to 2099 in its clock: a stamp outside
// is pinned to the nearest moment it can hold, so no year field leaves 0 to 127.
void clamp_to_dos(DateRec& date, TimeRec& time, uint16_t last_year) {
  // Date and time are replaced together: 23:00 on 31 December 1979 becomes 00:00 on 1 January
  // 1980, not 23:00 on that day.
  if (date.year < 1980) {
    date = {1, 1, 1980};
    time = {0, 0, 0, 0};
  } else if (date.year > last_year) {
    date = {31, 12, last_year};
    time = {23, 59, 59, 99};
  }
}

}  // namespace

void dos_file_words(DateRec date, TimeRec time, uint16_t& time_word, uint16_t& date_word) {
  clamp_to_dos(date, time, 2107);
  // Seconds are halved to fit five bits, so an odd second is lost: 13:45:31 packs as 6DAFh and
  // reads back as 13:45:30.
  time_word = static_cast<uint16_t>(time.hour << 11 | time.minute << 5 | time.second / 2);
  // The pinning above keeps this subtraction from going negative and the year within seven bits; 1
  // March 2024 gives 44, 3 and 1, packed as 5861h.
  date_word = static_cast<uint16_t>((date.year - 1980) << 9 | date.month << 5 | date.day);
}

int dos_get_time(Zembrin& z, uint16_t handle, TimeRec& time, DateRec& date) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x5700;
  r.bx = handle;
  z.pc.int86(0x21, r);
  // With carry set AX holds the DOS error code, and both records keep what the caller had in them.
  if (r.cf()) return r.ax == 6 ? kGetBadHandle : r.ax == 1 ? kGetBadFunction : kGetFailed;
  time = {static_cast<uint16_t>(r.cx >> 11), static_cast<uint16_t>(r.cx >> 5 & 0x3F),
          static_cast<uint16_t>((r.cx & 0x1F) * 2), 0};
  // The fields pass on just as DOS holds them: a date word of 0 gives day 0 and month 0 of 1980.
  date = {static_cast<uint16_t>(r.dx & 0x1F), static_cast<uint16_t>(r.dx >> 5 & 0x0F),
          static_cast<uint16_t>(1980 + (r.dx >> 9))};
  return 0;
}

int dos_set_time(Zembrin& z, uint16_t handle, const TimeRec& time, const DateRec& date) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x5701;
  r.bx = handle;
  // The records go by value, so pinning does not alter the caller's copies. Date comes before time
  // here, the reverse of this function's own parameters.
  dos_file_words(date, time, r.cx, r.dx);
  z.pc.int86(0x21, r);
  if (!r.cf()) return 0;
  if (r.ax == 1) {
    output_error_string(z, "dos_set_time: Illegal function code\n");
    return kSetBadFunction;
  }
  if (r.ax == 6) {
    output_error_string(z, "dos_set_time: invalid handle\n");
    return kSetBadHandle;
  }
  output_error_string(z, "dos_set_time: unable to set time-stamp\n");
  return kSetFailed;
}

void rd_pc_clock(Zembrin& z, uint8_t stamp[5]) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x2A00;
  z.pc.int86(0x21, r);
  // The date must be copied out before the registers are reloaded for the time call.
  const DateRec date{r.dl(), r.dh(), r.cx};
  r = z.pc.regs();
  r.ax = 0x2C00;
  z.pc.int86(0x21, r);
  const TimeRec time{r.ch(), r.cl(), r.dh(), r.dl()};
  uint64_t s = 0;
  map_time_dos_adfs(date, time, s);
  stamp_to_bytes(s, stamp);
}

void wr_pc_clock(Zembrin& z, const uint8_t stamp[5]) {
  DateRec date;
  TimeRec time;
  map_time_adfs_dos(stamp_from_bytes(stamp), date, time);
  // Forty bits of centiseconds run from 1900 into 2248, so a stamp can miss the clock's range at
  // either end.
  clamp_to_dos(date, time, 2099);
  pc::Regs r = z.pc.regs();
  r.ax = 0x2B00;
  r.cx = date.year;
  r.set_dh(static_cast<uint8_t>(date.month));
  r.set_dl(static_cast<uint8_t>(date.day));
  z.pc.int86(0x21, r);
  r = z.pc.regs();
  r.ax = 0x2D00;
  r.set_ch(static_cast<uint8_t>(time.hour));
  r.set_cl(static_cast<uint8_t>(time.minute));
  r.set_dh(static_cast<uint8_t>(time.second));
  r.set_dl(static_cast<uint8_t>(time.centisecond));
  z.pc.int86(0x21, r);
}

}  // namespace resident
