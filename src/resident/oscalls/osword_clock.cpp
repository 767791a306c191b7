// OSWORD 14: the PC's date and time as text in local time, or as numeric fields in UTC.
// The PC keeps local time only; the C library's time zone turns it into UTC.

#include <cstdio>
#include <ctime>

#include "resident/oscalls/osword.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kBlock = 24;

struct Now {
  int year, month, day, weekday;  // weekday 0 = Sunday
  int hour, minute, second;
};

Now pc_now(Zembrin& z) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x2A00;
  z.pc.int86(0x21, r);
  Now t{r.cx, r.dh(), r.dl(), r.al(), 0, 0, 0};
  r = z.pc.regs();
  r.ax = 0x2C00;
  z.pc.int86(0x21, r);
  t.hour = r.ch();
  t.minute = r.cl();
  t.second = r.dh();
  return t;
}

void put(uint8_t* reply, int k, int v) {
  reply[kBlock - 1 - k] = static_cast<uint8_t>(v);
}

}  // namespace

void clock_string(Zembrin& z, uint8_t* reply) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const Now t = pc_now(z);
  char text[kBlock + 1];
  snprintf(text, sizeof text, "%s,%02d %s %04d.%02d:%02d:%02d", kDays[t.weekday % 7], t.day % 100,
           kMonths[(t.month + 11) % 12], t.year % 10000, t.hour % 100, t.minute % 100,
           t.second % 100);
  for (int k = 0; k < kBlock; ++k) put(reply, k, text[k]);
}

void clock_fields(Zembrin& z, uint8_t* reply) {
  const Now t = pc_now(z);
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;
  const std::time_t at = std::mktime(&local);
  std::tm utc{};
  if (at == static_cast<std::time_t>(-1) || gmtime_r(&at, &utc) == nullptr) {
    // A time the library cannot place: the local fields, as the PC has them.
    utc = local;
    utc.tm_wday = t.weekday;
  }
  const int fields[] = {utc.tm_year, utc.tm_mon + 1, utc.tm_mday, utc.tm_wday + 1,
                        utc.tm_hour, utc.tm_min,     utc.tm_sec};
  for (int k = 0; k < 7; ++k) put(reply, k, fields[k]);
}

}  // namespace resident
