/* OSBYTE: the fixed answers, the read-and-write rule on the settings, the keyboard buffer and
 * the timed key read, and numbers the PC does not serve. */
#include <stdio.h>
#include <string.h>

#include "ostest.h"

/* Issues OSBYTE calls and checks the X, Y and carry that come back. A table covers the calls whose
   answers are constants; the other functions set up some state, such as a setting, keys in the
   buffer or a cursor position, and check that later calls see it. Settings changed on the way are
   written back, because they outlast the function and the command line and keyboard depend on
   them. */
static const struct {
  int a, x, y;
  int x_out, y_out;
} fixed[] = {
    {0, 1, 0, 7, 0},
    {132, 0, 0, 0xFF, 0xFF},
    {161, 8, 0, 3, 3},
    {206, 0, 0, 0, 0},
    {209, 0, 0, 0x20, 0x20},
    {211, 0, 0, 3, 3},
    {212, 0, 0, 0x90, 0x90},
    {213, 0, 0, 0x65, 0x65},
    {214, 0, 0, 7, 7},
    {243, 0, 0, 5, 0},
    {255, 0, 0, 7, 0},
    /* Read-only reads of settings at their defaults: rule X = 0, Y = FFh. */
    {220, 0, 0xFF, 27, 0},
    {219, 0, 0xFF, 9, 9},
    {225, 0, 0xFF, 0x80, 0x80},
    {226, 0, 0xFF, 0x90, 0x90},
    {227, 0, 0xFF, 0xA0, 0xA0},
    {228, 0, 0xFF, 0xB0, 0xB0},
    {229, 0, 0xFF, 0, 0},
};

static void fixed_answers(void) {
  for (size_t i = 0; i < sizeof fixed / sizeof fixed[0]; ++i) {
    /* Starting from -1 makes an answer that was not written stand out. */
    int x = -1, y = -1, carry = -1;
    char what[64];
    snprintf(what, sizeof what, "%d with X=%d Y=%d answers X=%d Y=%d", fixed[i].a, fixed[i].x,
             fixed[i].y, fixed[i].x_out, fixed[i].y_out);
    os_error* e = xos_byte(fixed[i].a, fixed[i].x, fixed[i].y, &x, &y, &carry);
    /* Below 80h only X comes back; Y is the caller's. */
    const int wide = fixed[i].a >= 0x80;
    /* A call that raised an error has no answers to compare, so its error is reported instead.
       Otherwise X and Y are joined into one number and one check covers both: the row for 161
       expects 3 << 8 | 3 = 0303h, while the row for 0 compares X = 7 alone. */
    if (e)
      ot_ok(e, what);
    else
      ot_eq(wide ? (unsigned)(x << 8 | y) : (unsigned)x,
            wide ? (unsigned)(fixed[i].x_out << 8 | fixed[i].y_out) : (unsigned)fixed[i].x_out,
            what);
  }
  /* Reading a soft-key group rewrites its Tab entry: put the Tab key back. */
  xos_byte(219, 9, 0, 0, 0, 0);
}

static void settings(void) {
  int x, y, carry;
  /* The new value is (old AND Y) EOR X. With Y = 0 the old value drops out and X is stored: (27
     AND 0) EOR 41h = 41h. With X = 0 and Y = FFh, as in the read below, the value stays as it is. */
  os_error* e = xos_byte(220, 0x41, 0, &x, &y, &carry);
  ot_ok(e, "220 sets the escape character");
  ot_eq((unsigned)x, 27, "220 returns the old escape character");
  xos_byte(220, 0, 0xFF, &x, &y, &carry);
  ot_eq((unsigned)x, 0x41, "220 reads back the new escape character");
  /* Puts Escape back as the escape character; otherwise a typed "A" would go on raising escapes. */
  xos_byte(220, 27, 0, 0, 0, 0);

  xos_byte(4, 1, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0, "4 returns the old cursor-key mode");
  xos_byte(237, 0, 0xFF, &x, 0, 0);
  ot_eq((unsigned)x, 1, "237 reads the cursor-key mode 4 set");
  xos_byte(4, 0, 0, 0, 0, 0);

  xos_byte(14, 12, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0xFF, "14 with an event number above 9 answers FFh");
  xos_byte(13, 12, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0, "13 with an event number above 9 answers 0");

  e = xos_byte(0, 0, 0, &x, 0, 0);
  /* The version text comes as an error whose number is 0, so the pointer, not the number, tells
     that an error was raised. */
  ot_true(e && e->errnum == 0 && strncmp(e->errmess, "Version ", 8) == 0,
          "0 with X=0 raises the version text");
}

/* The steps use up one buffer in order: after the flush, "abc" goes in, 145 takes a, OS_ReadC
   takes b and 129 takes c. The time-out and the empty-buffer check then rely on nothing being
   left. */
static void keyboard_buffer(void) {
  int x, y, carry;
  xos_byte(21, 0, 0, 0, 0, 0);
  for (const char* k = "abc"; *k; ++k) xos_byte(138, 0, *k, 0, 0, 0);
  xos_byte(128, 255, 0, &x, &y, 0);
  ot_eq((unsigned)x, 3, "128 counts three keys put in by 138");
  os_error* e = xos_byte(145, 0, 0, &x, &y, &carry);
  ot_ok(e, "145 takes a key from the buffer");
  ot_true(y == 'a' && carry == 0, "145 answers the oldest key with carry clear");
  int c = 0, escape = 0;
  e = xos_readc(&c, &escape);
  ot_ok(e, "OS_ReadC reads from the keyboard buffer");
  ot_true(c == 'b' && !escape, "OS_ReadC gets the next key");
  xos_byte(129, 100, 0, &x, &y, &carry);
  ot_true(x == 'c' && y == 0 && carry == 0, "129 reads a waiting key at once");
  /* X and Y give the time limit in hundredths of a second, low byte first, so this waits 50 ms. */
  xos_byte(129, 5, 0, &x, &y, &carry);
  ot_true(y == 0xFF && carry == 1, "129 times out with Y=FFh and carry set");
  xos_byte(145, 0, 0, &x, &y, &carry);
  ot_eq((unsigned)carry, 1, "145 on an empty buffer sets carry");
  xos_byte(129, 0, 0xFF, &x, &y, &carry);
  ot_eq((unsigned)x, 0xAF, "129 with X=0 Y=FFh answers the machine AFh");
  /* Gives the flush a key to remove, since the buffer is already empty here. */
  xos_byte(138, 0, 'z', 0, 0, 0);
  xos_byte(21, 0, 0, 0, 0, 0);
  xos_byte(128, 255, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0, "21 flushes the keyboard buffer");
}

static void cursor(void) {
  int column, row;
  xos_byte(134, 0, 0, &column, &row, 0);
  os_writec(31);
  os_writec(12);
  /* VDU 31 takes the column and then the row. Sending the row just read moves the cursor along its
     own line only. */
  os_writec(row);
  int x = -1, y = -1;
  xos_byte(134, 0, 0, &x, &y, 0);
  /* Returns to the start of the line before the check prints, but after the position has been
     read. */
  os_writec(13);
  ot_true(x == 12 && y == row, "134 reads the text cursor VDU 31 moved");
}

static void unknown(void) {
  int x = -1, y = -1, carry = -1;
  /* The arguments 5 and 6 differ from the expected zeros, so a call that merely echoed them would
     fail the check. */
  os_error* e = xos_byte(130, 5, 6, &x, &y, &carry);
  ot_ok(e, "130, not served, raises no error");
  ot_true(x == 0 && y == 0 && carry == 1, "130 answers X=Y=0 with carry set");
  e = xos_byte(1, 5, 0, &x, 0, 0);
  ot_ok(e, "1, not served, raises no error");
  ot_eq((unsigned)x, 0, "1 answers X=0");
}

void test_osbyte(void) {
  fixed_answers();
  settings();
  keyboard_buffer();
  cursor();
  unknown();
}
