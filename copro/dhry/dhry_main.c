/* DHRY [passes]: the PC's Dhrystone 1.1 source on the coprocessor, timed by the coprocessor's
   own clock in whole seconds and printing the same two lines, so that the two can be compared.
   Without an argument it runs the benchmark's 50000 passes; a larger count (DHRY 5000000)
   runs long enough for the seconds clock to give a real rate. */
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

/* The pass count after the program's name: 1 to 2147483647 in decimal, or none at all (0). */
static long pass_count(const char* text, int* bad) {
  const unsigned char* line = (const unsigned char*)text;
  unsigned long n = 0;
  int digits = 0;
  *bad = 0;
  while (*line > ' ') ++line; /* the program's own name */
  while (*line == ' ') ++line;
  for (; *line >= '0' && *line <= '9'; ++line, ++digits) {
    const unsigned long d = (unsigned long)(*line - '0');
    if (n > (0x7FFFFFFFul - d) / 10) {
      *bad = 1; /* more than a long holds: checked before it can wrap */
      return 0;
    }
    n = n * 10 + d;
  }
  while (*line == ' ') ++line;
  if (digits == 0 && *line < ' ') return 0;
  if (digits == 0 || n == 0 || *line >= ' ') *bad = 1;
  return (long)n;
}

int main(void) {
  const struct dhry_env env = {seconds, print, 0};
  const char* command;
  int bad;
  long passes;
  os_getenv(&command, 0, 0);
  passes = pass_count(command, &bad);
  if (bad) {
    printf("Syntax: DHRY [passes]   (passes: a whole number from 1 to 2147483647)\n");
    return 1;
  }
  if (passes == 0)
    dhry_run(&env);
  else
    dhry_run_passes(&env, passes);
  return 0;
}
