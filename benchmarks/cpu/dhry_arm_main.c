/* Dhrystone on the card's ARM for the CPU benchmark: "DHRYBENCH <passes>" runs the passes,
   prints the final values of the globals and exits. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench/dhry.h"
#include "os.h"

static void print_line(void* ctx, const char* line) {
  (void)ctx;
  printf("%s\n", line);
}

int main(void) {
  const char* command;
  os_getenv(&command, 0, 0);
  const char* argument = strchr(command, ' ');
  dhry_check(argument ? atol(argument) : 1, print_line, 0);
  return 0;
}
