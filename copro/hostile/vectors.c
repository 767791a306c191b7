/* VECTORS [LOOP]: what a hostile coprocessor program can do to the PC with OSWORD 6. Every
   interrupt vector but the client interrupt's (64h) and the resident signature's (65h) is
   pointed at 9000:0000, where nothing answers: the BIOS and DOS are no longer called. Then it
   returns, and the supervisor waits for a key the PC can no longer read; with LOOP it runs on
   for ever instead. The end-to-end tests use it to show that the user can still get out. */
#include "os.h"

static void poke(unsigned address, unsigned char byte) {
  unsigned char b[5] = {(unsigned char)(address & 15), 0, (unsigned char)(address >> 4),
                        (unsigned char)(address >> 12), byte};
  os_word(6, b);
}

/* True when a word of the command line after the program's name is LOOP. */
static int asks_to_loop(const char* s) {
  while (*s > ' ') ++s;
  for (; *s; ++s)
    if (s[0] == 'L' && s[1] == 'O' && s[2] == 'O' && s[3] == 'P' && s[-1] == ' ') return 1;
  return 0;
}

int main(void) {
  const char* command;
  const unsigned char far_9000[4] = {0x00, 0x00, 0x00, 0x90};
  unsigned n, i;
  os_getenv(&command, 0, 0);
  for (n = 0; n < 256; ++n)
    if (n != 0x64 && n != 0x65)
      for (i = 0; i < 4; ++i) poke(n * 4 + i, far_9000[i]);
  if (asks_to_loop(command))
    for (;;) {
    }
  return 0;
}
