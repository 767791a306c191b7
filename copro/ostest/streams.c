/* OSFIND, OSARGS, OSBGET and OSBPUT: open modes, the pointer and the extent, the end of file,
 * handles, the header a .AXH file carries on DOS, and the errors of each. */
#include <stdio.h>
#include <string.h>

#include "ostest.h"

/* Checks the stream calls by their answers and their exact errors, in four groups that
   test_streams runs in order. The groups share the file OTSTREAM: bytes_and_pointer leaves it
   holding ABC, modes and handles open it again, and test_streams removes it at the end. Each group
   closes what it opened, since handles counts on all nine being free. open_file turns an error
   into handle 0, so its callers have one value to test. */
static int open_file(int reason, const char* name) {
  int handle = 0;
  return xos_find(reason, name, &handle) ? 0 : handle;
}

static void bytes_and_pointer(void) {
  int h = 0;
  ot_ok(xos_find(0x80, "OTSTREAM", &h), "80h creates a file");
  ot_true(h >= 1 && h <= 9, "80h answers a handle from 1 to 9");
  os_error* e = 0;
  /* The loop stops at the first error and keeps it in e, so one check covers all three bytes. */
  for (const char* p = "ABC"; *p && !e; ++p) e = xos_bput(*p, h);
  ot_ok(e, "OSBPUT writes three bytes");
  unsigned arg = 0;
  ot_ok(xos_args(0, h, &arg, 0), "OSARGS 0 reads the pointer");
  ot_eq(arg, 3, "OSARGS 0: the pointer follows the bytes put");
  arg = 0;
  xos_args(2, h, &arg, 0);
  ot_eq(arg, 3, "OSARGS 2 reads the extent");
  /* Pointer 1 is the second byte, so the next OSBGET must answer 'B' and leave the pointer at 2. */
  arg = 1;
  ot_ok(xos_args(1, h, &arg, 0), "OSARGS 1 sets the pointer");
  int byte = 0, eof = -1;
  ot_ok(xos_bget(h, &byte, &eof), "OSBGET reads a byte");
  ot_true(byte == 'B' && eof == 0, "OSBGET reads the byte at the pointer");
  /* Starts at -1, neither of the expected answers, so a call that leaves x unset fails the check. */
  int x = -1;
  xos_byte(127, h, 0, &x, 0, 0);
  ot_eq((unsigned)x, 0, "OSBYTE 127: not at the end after two of three bytes");
  /* Takes 'C', the last byte. The pointer is then 3, equal to the extent, and the next OSBGET
     finds nothing. */
  xos_bget(h, &byte, &eof);
  e = xos_bget(h, &byte, &eof);
  ot_ok(e, "OSBGET at the end raises no error");
  ot_true(eof == 1 && byte == 0, "OSBGET at the end sets carry and answers 0");
  xos_byte(127, h, 0, &x, 0, 0);
  ot_eq((unsigned)x, 1, "OSBYTE 127: at the end");
  /* Moving the pointer past the end must not lengthen the file: the pointer reads back as 100, the
     extent as 3. */
  arg = 100;
  ot_ok(xos_args(1, h, &arg, 0), "OSARGS 1 beyond the end succeeds");
  arg = 0;
  xos_args(0, h, &arg, 0);
  ot_eq(arg, 100, "OSARGS 0 reads the pointer set beyond the end");
  arg = 0;
  xos_args(2, h, &arg, 0);
  ot_eq(arg, 3, "OSARGS 2: the extent is still 3");
  ot_ok(xos_args(0xFF, h, &arg, 0), "OSARGS FFh flushes");
  int a = 0;
  /* A marker value: it must come back unchanged, as the answer for handle 0 is in R0 alone. */
  arg = 0x1234;
  ot_ok(xos_args(0, 0, &arg, &a), "OSARGS 0 of handle 0");
  ot_true(a == 8 && arg == 0x1234, "OSARGS 0 of handle 0: filing system 8, argument kept");
  arg = 0;
  ot_pc_error(xos_args(1, 0, &arg, 0), ERR_UNKNOWN_ARG, "Unknown ARG", "OSARGS 1 of handle 0");
  ot_pc_error(xos_args(7, h, &arg, 0), ERR_UNKNOWN_ARG, "Unknown ARG", "OSARGS 7");
  ot_ok(xos_find_close(h), "OSFIND 0 closes the file");
  ot_pc_error(xos_find_close(h), ERR_BAD_HANDLE, "Illegal file handle",
              "OSFIND 0 of a closed handle");
  ot_pc_error(xos_bput('x', h), ERR_CANT_WRITE, "Can't write", "OSBPUT to a closed handle");
  /* Unlike OSBPUT, reading from a closed handle is no error: it looks the same as the end of a
     file. */
  e = xos_bget(h, &byte, &eof);
  ot_true(!e && eof == 1, "OSBGET from a closed handle sets carry");
  ot_pc_error(xos_args(2, 0, &arg, 0), ERR_BAD_HANDLE, "Illegal file handle",
              "OSARGS 2 of handle 0");
}

static void modes(void) {
  int h = 0;
  ot_pc_error(xos_find(0x40, "OTNONE", &h), ERR_CANT_OPEN, "Can't open", "40h of a missing file");
  h = open_file(0x40, "OTSTREAM extra");
  ot_true(h != 0, "40h opens a name cut at its space");
  int byte = 0, eof = 0;
  xos_bget(h, &byte, &eof);
  ot_eq((unsigned)byte, 'A', "40h reads the file from its start");
  ot_pc_error(xos_bput('x', h), ERR_CANT_WRITE, "Can't write", "OSBPUT to a file open for input");
  const int h2 = open_file(0x40, "OTSTREAM");
  ot_true(h2 != 0 && h2 != h, "40h opens a file twice for reading");
  /* Two read handles are still open here and do not stop one open for update. It is the update
     handle u that makes the second C0h fail below. */
  const int u = open_file(0xC0, "OTSTREAM");
  ot_true(u != 0, "C0h opens for update a file open for reading");
  /* Only the variable is cleared. The file stays open on the first handle until OSFIND 0 of handle
     0 closes everything. */
  h = 0;
  ot_pc_error(xos_find(0xC0, "OTSTREAM", &h), ERR_OPEN_FOR_WRITING, "Already open for writing",
              "C0h of a file open for update");
  ot_pc_error(xos_find(0x80, "OTSTREAM", &h), ERR_FILE_OPEN, "Can't - file open",
              "80h of an open file");
  unsigned regs[4] = {0};
  ot_pc_error(xos_file(6, "OTSTREAM", regs, 0), ERR_FILE_OPEN, "Can't - file open",
              "OSFILE 6 of an open file");
  ot_pc_error(xos_find(0x20, "OTSTREAM", &h), ERR_UNKNOWN_OSFIND, "Unknown OSFIND", "OSFIND 20h");
  ot_pc_error(xos_find(0x40, "ABCDEFGHI", &h), ERR_BAD_NAME, "Bad name", "40h of a name too long");
  ot_ok(xos_find_close(0), "OSFIND 0 of handle 0 closes every file");
  /* u was open for update, so this refusal can only come from its having been closed. */
  ot_pc_error(xos_bput('x', u), ERR_CANT_WRITE, "Can't write", "OSBPUT after closing every file");
  unsigned regs5[4] = {0};
  int type = 0;
  xos_file(7, "OTTRUNC", regs5, &type);
  /* The first call wrote its reply into regs5, so R4 and R5 are set again here. Their span of 30
     gives the file a length for 80h to take away. */
  regs5[2] = 0;
  regs5[3] = 30;
  xos_file(7, "OTTRUNC", regs5, &type);
  h = open_file(0x80, "OTTRUNC");
  /* Starts at 99 so that a failed OSARGS cannot pass for an extent of 0. */
  unsigned extent = 99;
  xos_args(2, h, &extent, 0);
  ot_eq(extent, 0, "80h of an existing file empties it");
  xos_find_close(h);
  remove_file("OTTRUNC");
}

static void handles(void) {
  int h[10] = {0};
  int distinct = 1;
  for (int i = 0; i < 9; ++i) {
    h[i] = open_file(0x40, "OTSTREAM");
    /* Nine handles that all differ and all lie in 1 to 9 must use each number exactly once. */
    for (int j = 0; j < i; ++j) distinct = distinct && h[j] != h[i];
    distinct = distinct && h[i] >= 1 && h[i] <= 9;
  }
  ot_true(distinct, "nine files open with the handles 1 to 9");
  int tenth = -1;
  ot_pc_error(xos_find(0x40, "OTSTREAM", &tenth), ERR_TOO_MANY_OPEN, "Too many open files",
              "a tenth open");
  /* With the other eight still open, 4 is the only free handle, so the next open has no other
     choice. */
  xos_find_close(4);
  ot_eq((unsigned)open_file(0x40, "OTSTREAM"), 4, "the next open takes the free handle 4");
  xos_find_close(0);
}

static void header_file(void) {
  const int h = open_file(0x80, "OTHEAD.AXH");
  ot_true(h != 0, "80h creates a .AXH file");
  xos_bput('x', h);
  xos_bput('y', h);
  unsigned arg = 0;
  xos_args(2, h, &arg, 0);
  ot_eq(arg, 2, "a .AXH file's extent leaves out its header");
  arg = 0;
  xos_args(1, h, &arg, 0);
  int byte = 0, eof = 0;
  xos_bget(h, &byte, &eof);
  ot_eq((unsigned)byte, 'x', "pointer 0 of a .AXH file is its first byte after the header");
  /* Closed before DOS opens the same file by its DOS name. */
  xos_find_close(h);

  char name[96];
  current_dos_name("OTHEAD.AXH", name, sizeof name);
  unsigned char head[40] = {0};
  unsigned length = 0;
  /* 37 is the header's 35 characters, LF and CR included, and the two bytes put. Each address
     takes 8 columns, padded with spaces on the left. */
  ot_eq((unsigned)dos_read_head(name, head, 37, &length), 0, "DOS reads the .AXH file");
  ot_eq(length, 37, "on DOS the .AXH file is its header and its two bytes");
  ot_true(memcmp(head, "ARM-PC_header_(    8000,    8000)\n\rxy", 37) == 0,
          "the header holds the default addresses 8000h, 8000h");
  remove_file("OTHEAD.AXH");
}

void test_streams(void) {
  bytes_and_pointer();
  modes();
  handles();
  header_file();
  remove_file("OTSTREAM");
}
