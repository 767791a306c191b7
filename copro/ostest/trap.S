@ Catching errors: ot_try keeps the registers a C function must preserve, and the error handler
@ puts them back, so that an error that reaches it returns from ot_try with 1.
  .section .bss.ot_jump, "aw", %nobits
  .balign 4
  .global ot_jump
ot_jump:
  .space 40  @ r4-r11, sp, lr

  .section .text.ot_try, "ax"
  .global ot_try
  .type ot_try, %function
ot_try:
  ldr r2, =ot_jump
  stmia r2, {r4-r11, sp, lr}
  mov r2, r0
  mov r0, r1
  mov lr, pc
  mov pc, r2
  ldr r2, =ot_jump
  ldr lr, [r2, #36]
  mov r0, #0
  mov pc, lr

@ Entered in user mode with r0 = ot_jump, the R0 value it was installed with.
  .global ot_handler
  .type ot_handler, %function
ot_handler:
  ldmia r0, {r4-r11, sp, lr}
  mov r0, #1
  mov pc, lr

  .ltorg

  .section .bss.ot_caught, "aw", %nobits
  .balign 4
  .global ot_caught
ot_caught:
  .space 260
