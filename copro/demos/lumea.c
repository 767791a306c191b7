/* LUMEA: lumep's partner. It reads the clock (the one request lumep serves), saves the address
   of its shared block to the pseudo-file PCMEM:, then waits on the block's flag words while
   the PC reads and writes the block directly. */
#include "os.h"
#include "reply.h"

#define TEXT_BYTES 256
#define OSFILE_SAVE 0x00

/* Written by the PC behind the program's back: every access must reach memory. */
static volatile struct {
  unsigned short data_ready;  /* set to 1 by the PC once its text is in place */
  unsigned short reply_ready; /* set to 1 here once the reply is; back to 0 by the PC */
  char text[TEXT_BYTES];
} block;

int main(void) {
  unsigned char clock[5];
  unsigned regs[4];
  unsigned address = (unsigned)&block;
  char text[TEXT_BYTES];
  char reply[TEXT_BYTES];
  unsigned i, length;
  int type;
  os_word(1, clock);
  regs[0] = 0;
  regs[1] = 0;
  regs[2] = (unsigned)&address;
  regs[3] = (unsigned)&address + sizeof address;
  os_file(OSFILE_SAVE, "PCMEM:", regs, &type);

  while (block.data_ready != 1) {
  }
  for (i = 0; i < TEXT_BYTES; ++i) text[i] = block.text[i];
  length = make_reply(text, TEXT_BYTES, reply, TEXT_BYTES);
  for (i = 0; i < length; ++i) block.text[i] = reply[i];
  block.reply_ready = 1;
  while (block.reply_ready != 0) {
  }
  return 0;
}
