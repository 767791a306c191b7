/* OSWORD: the clocks, PC memory, the scratch block, a DOS call, the date in both forms, PC
 * ports, and the block an unserved number sends back. */
#include <stdio.h>
#include <string.h>

#include "ostest.h"

/* Sends OSWORD parameter blocks and checks what comes back in the same memory, since an answer
   overwrites the request. Clock values are five bytes, low byte first, and are joined into one
   number for comparing; 00 10 00 00 00 becomes 1000h. Dates are turned into seconds since 1970, so
   that the OSWORD date can be held against the one DOS gives. Clocks go on running between calls,
   so those checks accept a range rather than one value. */
static unsigned long long clock5(const unsigned char* b) {
  unsigned long long v = 0;
  for (int i = 4; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

static void clocks(void) {
  unsigned char first[5], second[5];
  ot_ok(xos_word(1, first), "1 reads the system clock");
  xos_word(1, second);
  ot_true(clock5(first) > 0 && clock5(second) >= clock5(first), "1: the clock is set and runs");
  ot_ok(xos_word(2, second), "2 sets the system clock");
  xos_word(1, first);
  /* The clock counts hundredths of a second, so 1000 allows ten seconds between setting and
     reading. */
  ot_true(clock5(first) >= clock5(second) && clock5(first) - clock5(second) < 1000,
          "1 reads back the clock 2 set");

  unsigned char timer[5] = {0x00, 0x10, 0, 0, 0};
  ot_ok(xos_word(4, timer), "4 sets the interval timer");
  ot_ok(xos_word(3, timer), "3 reads the interval timer");
  ot_true(clock5(timer) >= 0x1000 && clock5(timer) < 0x1000 + 1000, "3 reads back the timer 4 set");
}

static void memory(void) {
  unsigned segment = 0, offset = 0, size = 0;
  ot_ok(pc_scratch(&segment, &offset, &size), "129 gives the scratch block");
  ot_eq(size, 256, "129: the scratch block holds 256 bytes");
  ot_ok(pc_poke(segment, offset, 0x5A), "6 writes a byte of PC memory");
  /* A second, different byte beside the first shows that neither write disturbs the other. */
  pc_poke(segment, offset + 1, 0xA5);
  unsigned char a = 0, b = 0;
  ot_ok(pc_peek(segment, offset, &a), "5 reads a byte of PC memory");
  pc_peek(segment, offset + 1, &b);
  ot_true(a == 0x5A && b == 0xA5, "5 reads back what 6 wrote");
  pc_peek(0, 0xFF, &a);
  ot_eq(a, 0, "5 at address FFh: no escape condition");
}

/* Days since 1 January 1970 (a Thursday) of a date in the Gregorian calendar. */
static long days_of(int year, int month, int day) {
  /* Counts years from March, so that a leap day comes last: January and February belong to the
     year before. */
  if (month <= 2) --year;
  /* An era is 400 years, or 146097 days. The -399 makes the division round down for negative
     years, where C rounds towards zero. */
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yoe = year - era * 400;
  /* The day within the March year: 1 March gives 0 and 1 January gives 306. */
  const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  /* For 1 January 1970 the year is 1969, era 4 and yoe 369: 584388 + 134685 + 92 - 3 + 306 -
     719468 = 0. */
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

static long long seconds_of(int year, int month, int day, int hour, int minute, int second) {
  /* 24LL widens the sum before it is multiplied; seconds since 1970 outgrow 32 signed bits in
     2038. */
  return ((days_of(year, month, day) * 24LL + hour) * 60 + minute) * 60 + second;
}

static void dates(void) {
  pc_regs r = {0};
  /* The DOS function number goes in the high byte of AX: 2Ah reads the date, 2Ch the time. */
  r.ax = 0x2A00;
  ot_ok(pc_int(0x21, &r), "128 calls DOS (get date)");
  ot_true(r.cx >= 1980 && (r.dx >> 8) >= 1 && (r.dx >> 8) <= 12 && (r.dx & 0xFF) >= 1,
          "128: DOS answers a date in CX and DX");

  pc_regs t = {0};
  t.ax = 0x2C00;
  pc_int(0x21, &t);
  /* The first byte chooses the form on the way in and holds the year less 1900 on the way out. */
  unsigned char fields[24] = {1};
  ot_ok(xos_word(14, fields), "14 form 1 reads the date as numbers");
  /* Form 1 is UTC and DOS keeps local time: the two differ by the zone's offset, a whole
   * number of quarter hours within 14 hours (give or take the seconds between the calls). */
  const long long local =
      seconds_of(r.cx, r.dx >> 8, r.dx & 0xFF, t.cx >> 8, t.cx & 0xFF, t.dx >> 8);
  const long long utc =
      seconds_of(fields[0] + 1900, fields[1], fields[2], fields[4], fields[5], fields[6]);
  /* quarter is the distance from a whole quarter hour, shifted by 5 so that a few seconds either
     way give 0 to 10. An offset of 3602 gives 2 + 905 = 907, then 7; one of -3 gives 902, then 2.
     Adding 900 keeps the remainder from being negative. */
  const long offset = (long)(local - utc), quarter = ((offset % 900) + 900 + 5) % 900;
  ot_true(offset >= -14 * 3600 - 5 && offset <= 14 * 3600 + 5 && quarter <= 10,
          "14 form 1 is DOS's date and time in UTC");
  /* Day 0 was a Thursday, so adding 4 makes Sunday 0, and the final 1 makes Sunday 1: day 0 gives
     5. */
  ot_true(fields[3] == (days_of(fields[0] + 1900, fields[1], fields[2]) + 4) % 7 + 1u,
          "14 form 1: the weekday of its date");

  /* The text is 24 characters, and the 25th byte keeps a zero after it. The zero in the first byte
     asks for form 0. */
  unsigned char text[25] = {0};
  ot_ok(xos_word(14, text), "14 form 0 reads the date as text");
  ot_true(text[3] == ',' && text[6] == ' ' && text[10] == ' ' && text[15] == '.' &&
              text[18] == ':' && text[21] == ':',
          "14 form 0 is Ddd,DD Mmm YYYY.HH:MM:SS");
  char year[5];
  snprintf(year, sizeof year, "%u", r.cx);
  ot_true(memcmp(text + 11, year, 4) == 0, "14 form 0 gives the year DOS gives");
}

static void ports(void) {
  /* The block starts with the lengths to send and to receive, then the port, low byte first:
     02F0h. The byte read lands in read[4] and is not compared, as it depends on the port. */
  unsigned char read[6] = {4, 6, 0xF0, 0x02};
  ot_ok(xos_word(133, read), "133 reads a PC port");
  ot_true(read[0] == 4 && read[1] == 6 && read[2] == 0xF0 && read[3] == 0x02 && read[5] == 0,
          "133 answers the lengths, the port and the byte");
  unsigned char write[6] = {6, 0, 0xF0, 0x02, 0x00};
  ot_ok(xos_word(134, write), "134 writes a PC port");
}

static void unserved(void) {
  unsigned char sound[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ot_ok(xos_word(7, sound), "7 sounds the bell and raises no error");
  /* 3 and 3 are the lengths sent and received. 77h differs from them, so the reversal shows. */
  unsigned char block[3] = {3, 3, 0x77};
  ot_ok(xos_word(130, block), "130, not served, raises no error");
  ot_true(block[0] == 0x77 && block[1] == 3 && block[2] == 3,
          "130 sends back the block it was sent, reversed");
  unsigned char other[16] = {3, 3, 0x77};
  ot_ok(xos_word(200, other), "200, not known, raises no error");
}

void test_osword(void) {
  clocks();
  memory();
  dates();
  ports();
  unserved();
}
