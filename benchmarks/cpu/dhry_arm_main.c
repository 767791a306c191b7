/* Dhrystone on the card's ARM for the CPU benchmark: "DHRYBENCH <runs>" runs the loop, prints
   the final values of the globals and exits. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dhry.h"
#include "os.h"

static void print_line(const char* line) {
  printf("%s\n", line);
}

int main(void) {
  const char* command;
  os_getenv(&command, 0, 0);
  const char* argument = strchr(command, ' ');
  dhry_loop(argument ? atol(argument) : 1);
  dhry_report(print_line);
  return 0;
}
