@ Start-up code, first in every program's image: the stack at the top of the memory the OS
@ gives the program, the bss cleared, then main(); its return value is the return code.
#include "os.h"

  .section .text.start, "ax"
  .global _start
_start:
  swi OS_GetEnv
  mov sp, r1
  ldr r0, =__bss_start
  ldr r1, =__bss_end
  mov r2, #0
1:
  cmp r0, r1
  strlo r2, [r0], #4
  blo 1b
  bl main
  mov r2, r0
  mov r0, #0
  ldr r1, =OS_EXIT_MAGIC
  swi OS_Exit
  .ltorg
