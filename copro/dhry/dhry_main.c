/* DHRY: the PC's Dhrystone 1.1 source on the coprocessor, timed by the coprocessor's own
   centisecond clock and printing the same two lines, so that the two can be compared. */
#include "bench/dhry.h"
#include "os.h"
#include "stdio.h"

#define OSWORD_READ_CLOCK 1

/* Whole seconds of the five-byte clock, counted from the first reading: the clock holds more
   seconds than a long does, and the benchmark only takes differences. */
static long seconds(void* ctx) {
  static unsigned long long origin;
  static int started;
  unsigned char clock[5];
  unsigned long long cs = 0;
  int i;
  (void)ctx;
  os_word(OSWORD_READ_CLOCK, clock);
  for (i = 4; i >= 0; --i) cs = cs << 8 | clock[i];
  if (!started) {
    origin = cs / 100;
    started = 1;
  }
  return (long)(cs / 100 - origin);
}

static void print(void* ctx, const char* s) {
  (void)ctx;
  printf("%s", s);
}

int main(void) {
  const struct dhry_env env = {seconds, print, 0};
  dhry_run(&env);
  return 0;
}
