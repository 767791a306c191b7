/* GDBTEST: adds up the squares of 1 to 4 and checks the total, which a bug in the loop makes
   wrong: the check then stops the program on an instruction the ARM does not have. */
#include "stdio.h"

int total;

static int square(int n) {
  int result = n * n;
  return result;
}

static void check(int value, int expected) {
  if (value != expected) __builtin_trap();
}

int main(void) {
  for (int i = 1; i < 4; ++i) total += square(i);
  printf("total %d\n", total);
  check(total, 1 + 4 + 9 + 16);
  return 0;
}
