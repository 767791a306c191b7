/* The runtime's SWI wrappers: registers in and out, the C flag, and errors in both forms
 * (the X form returns the block; the plain form hands it to OS_GenerateError). The test that
 * runs it serves the SWIs with known answers. */
#include <stdio.h>

#include "os.h"

int main(void) {
  os_error* e = xos_cli("CAT");
  printf("cli %x %s\n", e ? (unsigned)e->errnum : 0u, e ? e->errmess : "-");
  int x = 0, y = 0, carry = 0;
  e = xos_byte(0x81, 1, 2, &x, &y, &carry);
  printf("byte %d %d %d %d\n", e != 0, x, y, carry);
  char line[16];
  int length = 0, escape = 0;
  os_readline(line, sizeof line, 32, 126, &length, &escape);
  line[length] = 0;
  printf("readline %s %d %d\n", line, length, escape);
  unsigned regs[4] = {1, 2, 3, 4};
  int type = 0;
  os_file(5, "NAME", regs, &type);
  printf("file %d %x %x %x %x\n", type, regs[0], regs[1], regs[2], regs[3]);
  int byte = 0, eof = 0;
  os_bget(7, &byte, &eof);
  printf("bget %c %d\n", byte, eof);
  unsigned env[3] = {0x9000, 0, 0xA000};
  e = xos_changeenvironment(OS_HANDLER_ERROR, env);
  printf("environment %d %x %x %x\n", e != 0, env[0], env[1], env[2]);
  os_cli("BAD");
  printf("not reached\n");
  return 0;
}
