@ One entry per SWI used by os.c: swi_NAME(block) loads R0-R7 from the block, issues the SWI,
@ stores R0-R7 and the PSR (block word 8) back, and returns 0, or R0 when V came back set.
#include "os.h"

.macro swi_entry name, number
  .section .text.\name, "ax"
  .global \name
  .type \name, %function
\name:
  stmfd sp!, {r4-r8, lr}
  mov r8, r0
  ldmia r8, {r0-r7}
  swi \number
  stmia r8, {r0-r7}
  mrs r1, cpsr
  str r1, [r8, #32]
  movvc r0, #0
  ldmfd sp!, {r4-r8, pc}
.endm

swi_entry swi_WriteC, OS_X | OS_WriteC
swi_entry swi_Write0, OS_X | OS_Write0
swi_entry swi_NewLine, OS_X | OS_NewLine
swi_entry swi_ReadC, OS_X | OS_ReadC
swi_entry swi_CLI, OS_X | OS_CLI
swi_entry swi_Byte, OS_X | OS_Byte
swi_entry swi_Word, OS_X | OS_Word
swi_entry swi_File, OS_X | OS_File
swi_entry swi_Args, OS_X | OS_Args
swi_entry swi_BGet, OS_X | OS_BGet
swi_entry swi_BPut, OS_X | OS_BPut
swi_entry swi_GBPB, OS_X | OS_GBPB
swi_entry swi_Find, OS_X | OS_Find
swi_entry swi_ReadLine, OS_X | OS_ReadLine
swi_entry swi_GetEnv, OS_X | OS_GetEnv
swi_entry swi_XGenerateError, OS_X | OS_GenerateError
swi_entry swi_GenerateError, OS_GenerateError
swi_entry swi_ChangeEnvironment, OS_X | OS_ChangeEnvironment
swi_entry swi_Exit, OS_Exit
