/* KOVAA: kovap's partner. It reads the clock (the one request kovap serves), loads the PC's
   text from the pseudo-file PCMEM:, and saves its reply to the same pseudo-file. */
#include "os.h"
#include "reply.h"

#define BUFFER_BYTES 1024
#define OSFILE_LOAD 0xFF
#define OSFILE_SAVE 0x00

static char text[BUFFER_BYTES];
static char reply[BUFFER_BYTES];

int main(void) {
  unsigned char clock[5];
  unsigned regs[4];
  unsigned length;
  int type;
  os_word(1, clock);
  /* R2 where the data goes, R4 how much room there is: the PC refuses a longer text. */
  regs[0] = (unsigned)text;
  regs[1] = 0;
  regs[2] = BUFFER_BYTES;
  regs[3] = 0;
  os_file(OSFILE_LOAD, "PCMEM:", regs, &type);
  length = regs[2] < BUFFER_BYTES ? regs[2] : BUFFER_BYTES;
  length = make_reply(text, length, reply, BUFFER_BYTES);
  regs[0] = 0;
  regs[1] = 0;
  regs[2] = (unsigned)reply;
  regs[3] = (unsigned)reply + length;
  os_file(OSFILE_SAVE, "PCMEM:", regs, &type);
  return 0;
}
