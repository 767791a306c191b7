/* OSGBPB: blocks to and from a file with and without a pointer, reads cut short by the end,
 * open modes, and the names of the directory, the current directory and the library. */
#include <stdio.h>
#include <string.h>

#include "ostest.h"

/* Moves blocks between memory and OTBLOCK, then reads names from the directory. The three words in
   r are address, count and pointer; a call writes them back moved on, so they are set afresh
   wherever the next call needs other values. blocks must run before names, which looks for OTBLOCK
   in the listing, and the file is removed after both. */
static unsigned char out[64], in[128];

static void blocks(void) {
  for (int i = 0; i < 64; ++i) out[i] = (unsigned char)(0x30 + i);
  int h = 0;
  xos_find(0x80, "OTBLOCK", &h);
  unsigned r[3] = {(unsigned)out, 40, 0};
  int incomplete = -1;
  os_error* e = xos_gbpb(2, h, r, &incomplete);
  ot_ok(e, "2 writes a block at the pointer");
  ot_true(r[0] == (unsigned)out + 40 && r[1] == 0 && r[2] == 40 && incomplete == 0,
          "2 answers address + 40, count 0, pointer 40, carry clear");
  /* Puts out[50] to out[54] over positions 10 to 14. That is inside the 40 bytes written, so the
     file does not grow. */
  unsigned patch[3] = {(unsigned)out + 50, 5, 10};
  ot_ok(xos_gbpb(1, h, patch, &incomplete), "1 writes a block at a given pointer");
  ot_eq(patch[2], 15, "1 answers the pointer after the block");
  memset(in, 0, sizeof in);
  r[0] = (unsigned)in;
  r[1] = 100;
  r[2] = 0;
  e = xos_gbpb(3, h, r, &incomplete);
  ot_pc_error(e, ERR_EOF, "EOF", "3 of 100 bytes from a file of 40");
  /* 40 of the 100 bytes were there, which leaves a count of 60. */
  ot_true(r[0] == (unsigned)in + 40 && r[1] == 60 && r[2] == 40 && incomplete == 1,
          "3 cut short answers address + 40, count 60, pointer 40, carry set");
  /* The file now holds out[0..9], then the five patched bytes, then out[15..39]. */
  ot_true(memcmp(in, out, 10) == 0 && memcmp(in + 10, out + 50, 5) == 0 &&
              memcmp(in + 15, out + 15, 25) == 0,
          "3 reads the bytes that 2 and 1 wrote");
  /* Moves the file's pointer to 20. Reason 4 ignores the 0 in r[2] and answers 20 + 4 = 24. */
  unsigned arg = 20;
  xos_args(1, h, &arg, 0);
  r[0] = (unsigned)in;
  r[1] = 4;
  r[2] = 0;
  e = xos_gbpb(4, h, r, &incomplete);
  ot_true(!e && r[2] == 24 && memcmp(in, out + 20, 4) == 0, "4 reads at the file's pointer");
  xos_find_close(h);

  h = 0;
  xos_find(0x40, "OTBLOCK", &h);
  r[0] = (unsigned)out;
  r[1] = 4;
  r[2] = 0;
  e = xos_gbpb(1, h, r, &incomplete);
  /* Address and count come back as they went in, which shows that nothing was moved. */
  ot_true(!e && incomplete == 1 && r[0] == (unsigned)out && r[1] == 4,
          "1 to a file open for reading does nothing and sets carry");
  e = xos_gbpb(5, h, r, &incomplete);
  ot_true(!e && incomplete == 1, "5 is not served: carry set, no error");
  ot_pc_error(xos_gbpb(9, h, r, &incomplete), ERR_UNKNOWN_OSGBPB, "Unknown OSGBPB", "9");
  xos_find_close(h);
  /* h keeps its old number on purpose, as a handle that is no longer open. */
  ot_pc_error(xos_gbpb(3, h, r, &incomplete), ERR_BAD_HANDLE, "Illegal file handle",
              "3 on a closed handle");
}

static void names(void) {
  memset(in, 0, sizeof in);
  unsigned r[3] = {(unsigned)in, 1, 0};
  int incomplete = -1;
  os_error* e = xos_gbpb(6, 0, r, &incomplete);
  ot_ok(e, "6 reads the current directory");
  /* in[2] is the length of the directory name, which starts at in[3]. In the root it is 1, and
     both backslash tests look at the same byte. */
  ot_true(in[0] == 1 && in[1] >= 'A' && in[1] <= 'Z' && in[2] >= 1 && in[3] == '\\' &&
              in[3 + in[2] - 1] == '\\',
          "6 answers the drive and \\dir\\ as name records");
  memset(in, 0, sizeof in);
  r[0] = (unsigned)in;
  e = xos_gbpb(7, 0, r, &incomplete);
  ot_true(!e && in[0] == 1 && in[1] >= 'A' && in[1] <= 'Z', "7 reads the library");

  /* The directory's names, three at a time, until carry says there are no more. */
  int found = 0, total = 0;
  unsigned pointer = 0;
  /* The limit ends the loop even if carry is never set; it allows for 300 names. */
  for (int round = 0; round < 100; ++round) {
    memset(in, 0, sizeof in);
    r[0] = (unsigned)in;
    r[1] = 3;
    r[2] = pointer;
    e = xos_gbpb(8, 0, r, &incomplete);
    if (e) break;
    const unsigned char* p = in;
    /* r[1] comes back as the count not filled, so 3 - r[1] names were given: a 1 left over means
       two names. Each is a length byte and its characters, hence the step of 1 + p[0]. */
    for (unsigned n = 0; n < 3 - r[1]; ++n, p += 1 + p[0]) {
      ++total;
      found = found || (p[0] == 7 && memcmp(p + 1, "OTBLOCK", 7) == 0);
    }
    pointer = r[2];
    /* Tested after the names are counted, because the last batch can hold some too. */
    if (incomplete) break;
  }
  ot_ok(e, "8 reads the directory's names");
  /* The pointer counts names, not bytes, so it must equal the total. */
  ot_true(found && pointer == (unsigned)total, "8 lists OTBLOCK and counts the names it gave");
}

void test_osgbpb(void) {
  blocks();
  names();
  remove_file("OTBLOCK");
}
