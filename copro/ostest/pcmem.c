/* The PC seen from the coprocessor: its memory a byte at a time (OSWORD 5 and 6), its software
 * interrupts (OSWORD 128) and the resident's scratch block (OSWORD 129), enough to ask DOS
 * itself what a file holds. */
#include <string.h>

#include "ostest.h"

/* Packs addresses and registers, low byte first, into OSWORD blocks and unpacks the replies.
   dos_read_head ties the calls together: it pokes a file name into the scratch block, has DOS
   open, measure and read the file, and peeks the bytes back. The data read lands on top of the
   name, which is not needed after the open. A failed OSWORD comes back as an os_error, but a
   refusal by DOS shows only in the carry flag. */
static void put16(unsigned char* b, unsigned v) {
  b[0] = (unsigned char)v;
  b[1] = (unsigned char)(v >> 8);
}

static unsigned get16(const unsigned char* b) {
  return b[0] | b[1] << 8;
}

static void put_address(unsigned char* b, unsigned segment, unsigned offset) {
  put16(b, offset);
  put16(b + 2, segment);
}

os_error* pc_peek(unsigned segment, unsigned offset, unsigned char* byte) {
  unsigned char b[5] = {0};
  put_address(b, segment, offset);
  os_error* e = xos_word(5, b);
  *byte = b[4];
  return e;
}

os_error* pc_poke(unsigned segment, unsigned offset, unsigned char byte) {
  unsigned char b[5] = {0};
  put_address(b, segment, offset);
  b[4] = byte;
  return xos_word(6, b);
}

/* The block is 4 bytes of head and ten 16-bit registers, 24 in all. The registers are walked as an
   array from ax, so pc_regs must keep them adjacent and in the block's order. */
os_error* pc_int(int number, pc_regs* r) {
  unsigned char b[24] = {24, 24, (unsigned char)number, 0};
  const unsigned short* in = &r->ax;
  for (int i = 0; i < 10; ++i) put16(b + 4 + 2 * i, in[i]);
  os_error* e = xos_word(128, b);
  unsigned short* out = &r->ax;
  for (int i = 0; i < 10; ++i) out[i] = (unsigned short)get16(b + 4 + 2 * i);
  return e;
}

os_error* pc_scratch(unsigned* segment, unsigned* offset, unsigned* size) {
  unsigned char b[10] = {0, 10};
  os_error* e = xos_word(129, b);
  *offset = get16(b + 2);
  *segment = get16(b + 4);
  *size = get16(b + 6) | get16(b + 8) << 16;
  return e;
}

int dos_read_head(const char* dos_name, unsigned char* out, unsigned n, unsigned* length) {
  unsigned segment, offset, size;
  if (pc_scratch(&segment, &offset, &size) || strlen(dos_name) + 1 > size || n > size) return -1;
  /* The <= sends the terminating zero too, which DOS needs to end the name. */
  for (unsigned i = 0; i <= strlen(dos_name); ++i)
    if (pc_poke(segment, offset + i, (unsigned char)dos_name[i])) return -1;
  pc_regs r = {0};
  r.ax = 0x3D00; /* open for reading */
  r.ds = (unsigned short)segment;
  r.dx = (unsigned short)offset;
  if (pc_int(0x21, &r) || (r.flags & PC_CARRY)) return -1;
  const unsigned short handle = r.ax;
  memset(&r, 0, sizeof r);
  r.ax = 0x4202; /* to the end: the length */
  r.bx = handle;
  /* A seek of 0 from the end answers the length in DX:AX: DX 1 and AX 2 make 10002h. */
  int failed = pc_int(0x21, &r) || (r.flags & PC_CARRY);
  *length = r.ax | (unsigned)r.dx << 16;
  memset(&r, 0, sizeof r);
  /* Back to the start, or the read would begin at the end and get nothing. */
  r.ax = 0x4200;
  r.bx = handle;
  failed = failed || pc_int(0x21, &r) || (r.flags & PC_CARRY);
  memset(&r, 0, sizeof r);
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = (unsigned short)n;
  r.ds = (unsigned short)segment;
  r.dx = (unsigned short)offset;
  failed = failed || pc_int(0x21, &r) || (r.flags & PC_CARRY);
  /* AX is the count DOS read, less than n for a short file; the rest of out is left alone. */
  for (unsigned i = 0; !failed && i < r.ax; ++i)
    failed = pc_peek(segment, offset + i, &out[i]) != 0;
  memset(&r, 0, sizeof r);
  r.ax = 0x3E00;
  r.bx = handle;
  /* Closes even after a failure, so the DOS handle does not stay open. */
  pc_int(0x21, &r);
  return failed ? -1 : 0;
}
