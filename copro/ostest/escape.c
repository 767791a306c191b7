/* Escape and events: the escape condition set, seen and acknowledged, and the event masks and
 * buffer insertion that raise events. */
#include "ostest.h"

static unsigned char escape_byte(void) {
  unsigned char b = 0xEE;
  pc_peek(0, 0xFF, &b);
  return b;
}

static void escape(void) {
  int x = -1;
  ot_ok(xos_byte(125, 0, 0, 0, 0, 0), "OSBYTE 125 sets the escape condition");
  ot_eq(escape_byte(), 0x80, "OSWORD 5 at FFh sees the escape condition");
  int c = 0, escaped = 0;
  ot_ok(xos_readc(&c, &escaped), "OS_ReadC during an escape");
  ot_true(c == 27 && escaped == 1, "OS_ReadC answers ESC with carry set");
  int y = -1, carry = -1;
  xos_byte(129, 100, 0, &x, &y, &carry);
  ot_true(y == 27 && carry == 1, "OSBYTE 129 answers the escape");
  xos_byte(126, 0, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0xFF, "OSBYTE 126 acknowledges the escape");
  ot_eq(escape_byte(), 0, "the escape condition is gone after 126");
  xos_byte(126, 0, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0, "OSBYTE 126 with no escape answers 0");
  xos_byte(125, 0, 0, 0, 0, 0);
  xos_byte(124, 0, 0, 0, 0, 0);
  ot_eq(escape_byte(), 0, "OSBYTE 124 clears the escape condition");
}

static void events(void) {
  int x = -1;
  xos_byte(13, 2, 0, 0, 0, 0);
  xos_byte(14, 2, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0, "OSBYTE 14 enables event 2 and answers the old mask 0");
  xos_byte(14, 2, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0xFF, "OSBYTE 14 again answers FFh");
  xos_byte(21, 0, 0, 0, 0, 0);
  ot_ok(xos_byte(153, 0, 'q', 0, 0, 0), "OSBYTE 153 puts a key in the buffer with its event");
  xos_byte(128, 255, 0, &x, 0, 0);
  ot_eq((unsigned)x, 1, "the key OSBYTE 153 put is in the buffer");
  int c = 0, escaped = 0;
  xos_readc(&c, &escaped);
  ot_eq((unsigned)c, 'q', "OS_ReadC reads the key OSBYTE 153 put");
  xos_byte(13, 2, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0xFF, "OSBYTE 13 disables event 2 and answers FFh");

  /* With event 6 off, the escape character put with events acts as if typed: an escape
   * condition, and nothing in the buffer. */
  xos_byte(13, 6, 0, 0, 0, 0);
  xos_byte(153, 0, 27, 0, 0, 0);
  xos_byte(128, 255, 0, &x, 0, 0);
  ot_true(x == 0 && escape_byte() == 0x80, "OSBYTE 153 of ESC with event 6 off is an escape");
  xos_byte(126, 0, 0, 0, 0, 0);
}

void test_escape(void) {
  escape();
  events();
}
