/* The SWI wrappers of os.h, over the entries in swi.S. */
#include "os.h"

#include <stdint.h>

/* Carries each call's arguments to a SWI entry in a block of register values and its results back
   in the same block. An X form fills the block in register order, calls the entry and, when no
   error comes back, copies out the registers its caller asked for. The plain form calls the X form
   and hands an error to raise, which does not return from one. os_generateerror and os_exit go
   straight to their entries, as they never come back. The layout of the block is shared with the
   assembler entries, so both must change together. */
typedef struct swi_block {
  unsigned r[8];
  unsigned psr;
} swi_block;

/* A function type, not a pointer type, so the one declaration below can name all the entries. An
   entry returns 0 or the error block. */
typedef os_error* swi_entry(swi_block* b);
swi_entry swi_WriteC, swi_Write0, swi_NewLine, swi_ReadC, swi_CLI, swi_Byte, swi_Word, swi_File,
    swi_Args, swi_BGet, swi_BPut, swi_GBPB, swi_Find, swi_ReadLine, swi_GetEnv, swi_XGenerateError,
    swi_GenerateError, swi_ChangeEnvironment, swi_Exit;

/* The carry flag's bit in the ARM status register. */
#define PSR_C (1u << 29)

/* Registers are 32 bits wide, so an address travels as an unsigned. */
static unsigned word(const void* p) {
  return (unsigned)(uintptr_t)p;
}

/* Returns only when e is 0, so code after a plain os_ call runs only if the call succeeded. */
static void raise(os_error* e) {
  if (e) os_generateerror(e);
}

/* The null test that lets callers leave out results they do not want. */
static void put(int* p, unsigned v) {
  if (p) *p = (int)v;
}

/* Gives exactly 0 or 1, not the raw bit, so callers may compare with 1. */
static void put_carry(int* p, const swi_block* b) {
  put(p, (b->psr & PSR_C) != 0);
}

os_error* xos_writec(int c) {
  /* Registers not named in the initialiser start at 0, here and in the wrappers below. */
  swi_block b = {{(unsigned)c}, 0};
  return swi_WriteC(&b);
}
void os_writec(int c) {
  raise(xos_writec(c));
}

os_error* xos_write0(const char* text) {
  swi_block b = {{word(text)}, 0};
  return swi_Write0(&b);
}
void os_write0(const char* text) {
  raise(xos_write0(text));
}

os_error* xos_newline(void) {
  swi_block b = {{0}, 0};
  return swi_NewLine(&b);
}
void os_newline(void) {
  raise(xos_newline());
}

os_error* xos_readc(int* c, int* escape) {
  swi_block b = {{0}, 0};
  os_error* e = swi_ReadC(&b);
  /* On an error the outputs are left as they were, since R0 does not hold a character then. */
  if (e) return e;
  put(c, b.r[0]);
  put_carry(escape, &b);
  return 0;
}
void os_readc(int* c, int* escape) {
  raise(xos_readc(c, escape));
}

os_error* xos_cli(const char* command) {
  swi_block b = {{word(command)}, 0};
  return swi_CLI(&b);
}
void os_cli(const char* command) {
  raise(xos_cli(command));
}

os_error* xos_byte(int a, int x, int y, int* x_out, int* y_out, int* carry) {
  swi_block b = {{(unsigned)a, (unsigned)x, (unsigned)y}, 0};
  os_error* e = swi_Byte(&b);
  if (e) return e;
  put(x_out, b.r[1]);
  put(y_out, b.r[2]);
  put_carry(carry, &b);
  return 0;
}
void os_byte(int a, int x, int y, int* x_out, int* y_out, int* carry) {
  raise(xos_byte(a, x, y, x_out, y_out, carry));
}

os_error* xos_word(int a, void* block) {
  swi_block b = {{(unsigned)a, word(block)}, 0};
  return swi_Word(&b);
}
void os_word(int a, void* block) {
  raise(xos_word(a, block));
}

/* regs must not be null: it is read before the call. regs[0] to regs[3] are R2 to R5, so the loop
   below adds 2 to the index. */
os_error* xos_file(int reason, const char* name, unsigned regs[4], int* type) {
  swi_block b = {{(unsigned)reason, word(name), regs[0], regs[1], regs[2], regs[3]}, 0};
  os_error* e = swi_File(&b);
  if (e) return e;
  for (int i = 0; i < 4; ++i) regs[i] = b.r[2 + i];
  put(type, b.r[0]);
  return 0;
}
void os_file(int reason, const char* name, unsigned regs[4], int* type) {
  raise(xos_file(reason, name, regs, type));
}

os_error* xos_args(int reason, int handle, unsigned* arg, int* a_out) {
  /* A null arg sends 0 in R2. Otherwise its value is sent even when the call only reads, so
     callers should set it first. */
  swi_block b = {{(unsigned)reason, (unsigned)handle, arg ? *arg : 0}, 0};
  os_error* e = swi_Args(&b);
  if (e) return e;
  if (arg) *arg = b.r[2];
  put(a_out, b.r[0]);
  return 0;
}
void os_args(int reason, int handle, unsigned* arg, int* a_out) {
  raise(xos_args(reason, handle, arg, a_out));
}

/* The end of the file is not an error: the call returns 0 and only *eof tells it from a real byte. */
os_error* xos_bget(int handle, int* byte, int* eof) {
  swi_block b = {{0, (unsigned)handle}, 0};
  os_error* e = swi_BGet(&b);
  if (e) return e;
  put(byte, b.r[0]);
  put_carry(eof, &b);
  return 0;
}
void os_bget(int handle, int* byte, int* eof) {
  raise(xos_bget(handle, byte, eof));
}

os_error* xos_bput(int byte, int handle) {
  swi_block b = {{(unsigned)byte, (unsigned)handle}, 0};
  return swi_BPut(&b);
}
void os_bput(int byte, int handle) {
  raise(xos_bput(byte, handle));
}

os_error* xos_gbpb(int reason, int handle, unsigned regs[3], int* incomplete) {
  swi_block b = {{(unsigned)reason, (unsigned)handle, regs[0], regs[1], regs[2]}, 0};
  os_error* e = swi_GBPB(&b);
  /* No early return on an error here, unlike the other wrappers: the registers tell how far the
     transfer got. os_gbpb too sets them before it raises the error. */
  for (int i = 0; i < 3; ++i) regs[i] = b.r[2 + i];
  put_carry(incomplete, &b);
  return e;
}
void os_gbpb(int reason, int handle, unsigned regs[3], int* incomplete) {
  raise(xos_gbpb(reason, handle, regs, incomplete));
}

os_error* xos_find(int reason, const char* name, int* handle) {
  swi_block b = {{(unsigned)reason, word(name)}, 0};
  os_error* e = swi_Find(&b);
  if (e) return e;
  put(handle, b.r[0]);
  return 0;
}
void os_find(int reason, const char* name, int* handle) {
  raise(xos_find(reason, name, handle));
}

os_error* xos_find_close(int handle) {
  /* The same SWI as xos_find, but reason 0 takes a handle in R1 where the others take a name. */
  swi_block b = {{0, (unsigned)handle}, 0};
  return swi_Find(&b);
}
void os_find_close(int handle) {
  raise(xos_find_close(handle));
}

os_error* xos_readline(char* buffer, int size, int lowest, int highest, int* length, int* escape) {
  swi_block b = {{word(buffer), (unsigned)size, (unsigned)lowest, (unsigned)highest}, 0};
  os_error* e = swi_ReadLine(&b);
  if (e) return e;
  put(length, b.r[1]);
  put_carry(escape, &b);
  return 0;
}
void os_readline(char* buffer, int size, int lowest, int highest, int* length, int* escape) {
  raise(xos_readline(buffer, size, lowest, highest, length, escape));
}

os_error* xos_getenv(const char** command, unsigned* limit, const unsigned char** start_time) {
  swi_block b = {{0}, 0};
  os_error* e = swi_GetEnv(&b);
  if (e) return e;
  if (command) *command = (const char*)(uintptr_t)b.r[0];
  /* The memory limit. malloc asks for this alone and passes null for the other two. */
  if (limit) *limit = b.r[1];
  if (start_time) *start_time = (const unsigned char*)(uintptr_t)b.r[2];
  return 0;
}
void os_getenv(const char** command, unsigned* limit, const unsigned char** start_time) {
  raise(xos_getenv(command, limit, start_time));
}

os_error* xos_generateerror(const os_error* e) {
  swi_block b = {{word(e)}, 0};
  return swi_XGenerateError(&b);
}

/* Uses the plain SWI, not the X form, which would hand the error back to this code. */
void os_generateerror(const os_error* e) {
  swi_block b = {{word(e)}, 0};
  swi_GenerateError(&b);
  /* Tells the compiler that control ends here, as noreturn promises; the entry must never return. */
  __builtin_unreachable();
}

os_error* xos_changeenvironment(int handler, unsigned regs[3]) {
  swi_block b = {{(unsigned)handler, regs[0], regs[1], regs[2]}, 0};
  os_error* e = swi_ChangeEnvironment(&b);
  if (e) return e;
  /* The old values replace the new ones, so a second call with the same array puts the former
     handler back. */
  for (int i = 0; i < 3; ++i) regs[i] = b.r[1 + i];
  return 0;
}
void os_changeenvironment(int handler, unsigned regs[3]) {
  raise(xos_changeenvironment(handler, regs));
}

void os_exit(const os_error* e, int rc) {
  swi_block b = {{word(e), OS_EXIT_MAGIC, (unsigned)rc}, 0};
  swi_Exit(&b);
  __builtin_unreachable();
}
