/* The card's Dhrystone as a Linux ARM program for qemu-arm: "dhry_qemu_peer <passes>" runs the
   passes and prints the final values of the globals, as DHRYBENCH.AXE does on the card. */
#include <stdio.h>
#include <stdlib.h>

#include "bench/dhry.h"

static void print_line(void* ctx, const char* line) {
  (void)ctx;
  printf("%s\n", line);
}

int main(int argc, char** argv) {
  dhry_check(argc > 1 ? atol(argv[1]) : 1, print_line, 0);
  return 0;
}
