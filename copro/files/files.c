/* FILES: the filing calls seen from the coprocessor. Saves files and loads them back, writes
   and reads them a byte and a block at a time, and makes requests the PC must refuse, each
   with the error it must raise, the link working on after every one. With the argument BIG it
   saves and loads back one file of 16 MiB instead.

   Every check is a line "ok ..." or "FAIL ..." in FILES.LOG, saved at the end; the return
   code is the number of checks that failed. */
#include "os.h"
#include "stdio.h"
#include "string.h"

/* Numbers of the errors the PC raises. */
enum {
  kCantOpen = 162,
  kCantWrite = 166,
  kIllegalHandle = 222,
  kEof = 223,
  kUnknownOsfile = 235,
  kUnknownArg = 236,
  kUnknownOsfind = 237,
  kUnknownOsgbpb = 238,
};

#define kBigAddress ((unsigned char*)0x100000)
#define kBigLength (16u << 20)

static char log_text[8192];
static size_t log_length;
static int failures;

static void check(int ok, const char* what) {
  const int n = snprintf(log_text + log_length, sizeof log_text - log_length, "%s %s\n",
                         ok ? "ok" : "FAIL", what);
  if (n > 0 && log_length + (size_t)n < sizeof log_text) log_length += (size_t)n;
  if (!ok) ++failures;
}

static int raised(const os_error* e, int number) {
  return e != 0 && e->errnum == number;
}

/* The same bytes for the same seed, different for each position. */
static void fill(unsigned char* p, size_t n, unsigned seed) {
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    p[i] = (unsigned char)(seed >> 16);
  }
}

static int same_as_fill(const unsigned char* p, size_t n, unsigned seed) {
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    if (p[i] != (unsigned char)(seed >> 16)) return 0;
  }
  return 1;
}

static unsigned address(const void* p) {
  return (unsigned)p;
}

/* OSFILE save of n bytes at p, with the load and execution addresses given: 1 when it saved a
   file. */
static int save(const char* name, const void* p, unsigned n, unsigned load, unsigned exec,
                unsigned regs[4]) {
  int type = 0;
  regs[0] = load;
  regs[1] = exec;
  regs[2] = address(p);
  regs[3] = address(p) + n;
  return xos_file(0, name, regs, &type) == 0 && type == 1;
}

/* OSFILE load at p, 1 when it loaded a file; regs get the file's catalogue information. */
static int load_at(const char* name, void* p, unsigned regs[4]) {
  int type = 0;
  regs[0] = address(p);
  regs[1] = 0; /* low byte 0: at the address given */
  regs[2] = regs[3] = 0;
  return xos_file(0xFF, name, regs, &type) == 0 && type == 1;
}

static void catalogue(const char* name, unsigned regs[4], int* type) {
  memset(regs, 0, 4 * sizeof *regs);
  if (xos_file(5, name, regs, type)) *type = -1;
}

static unsigned char data[3000], back[3000];

static void whole_files(void) {
  unsigned r[4];
  int type = 0;

  fill(data, sizeof data, 1);
  check(
      save("PROG.AXH", data, sizeof data, 0x9000, 0x9010, r) && r[2] == sizeof data && r[3] == 0x33,
      "save a header file");
  catalogue("PROG.AXH", r, &type);
  check(type == 1 && r[0] == 0x9000 && r[1] == 0x9010 && r[2] == sizeof data && r[3] == 0x33,
        "a header file keeps its addresses");
  memset(back, 0, sizeof back);
  check(load_at("PROG.AXH", back, r) && r[0] == 0x9000 && r[2] == sizeof data &&
            memcmp(back, data, sizeof data) == 0,
        "load a header file back");

  fill(data, sizeof data, 2);
  check(save("PLAIN.DAT", data, sizeof data, 0x8000, 0x8000, r), "save a data file");
  catalogue("PLAIN.DAT", r, &type);
  check(type == 1 && (r[0] >> 20) == 0xFFF && r[2] == sizeof data, "a data file is date-stamped");
  memset(back, 0, sizeof back);
  check(load_at("PLAIN.DAT", back, r) && memcmp(back, data, sizeof data) == 0,
        "load a data file back");

  check(save("EMPTY", data, 0, 0, 0, r) && r[2] == 0, "save an empty file");
  back[0] = 0x5A;
  check(load_at("EMPTY", back, r) && r[2] == 0 && back[0] == 0x5A, "load an empty file");
}

static void byte_streams(void) {
  int h = 0, byte = 0, eof = 0, ok = 1, a = 0;
  unsigned arg = 0;
  check(xos_find(0x80, "BYTES", &h) == 0 && h != 0, "open a new file");
  for (int i = 0; i < 256; ++i) ok &= xos_bput(i ^ 0xA5, h) == 0;
  check(ok, "OSBPUT 256 bytes");
  check(xos_args(0, h, &arg, &a) == 0 && arg == 256, "OSARGS reads the pointer");
  check(xos_args(2, h, &arg, &a) == 0 && arg == 256, "OSARGS reads the extent");
  arg = 0;
  check(xos_args(1, h, &arg, &a) == 0, "OSARGS sets the pointer");
  for (int i = 0; i < 256; ++i) ok &= xos_bget(h, &byte, &eof) == 0 && !eof && byte == (i ^ 0xA5);
  check(ok, "OSBGET reads them back");
  check(xos_bget(h, &byte, &eof) == 0 && eof, "OSBGET at the end sets the carry");

  unsigned g[3] = {address(data), 1000, 100};
  int incomplete = 1;
  fill(data, sizeof data, 3);
  check(xos_gbpb(1, h, g, &incomplete) == 0 && !incomplete && g[0] == address(data) + 1000 &&
            g[1] == 0 && g[2] == 1100,
        "OSGBPB writes a block at a pointer");
  g[0] = address(back);
  g[1] = 1000;
  g[2] = 100;
  memset(back, 0, sizeof back);
  check(xos_gbpb(3, h, g, &incomplete) == 0 && !incomplete && memcmp(back, data, 1000) == 0,
        "OSGBPB reads it back");
  g[1] = 5000;
  check(raised(xos_gbpb(4, h, g, &incomplete), kEof), "OSGBPB reading past the end");
  check(xos_find_close(h) == 0, "close the file");
}

/* What OSFIND and OSARGS make of names and pointers. */
static void names_and_pointers(void) {
  int h = 0, h2 = 0, byte = 0, eof = 0, a = 0;
  unsigned arg = 0, r[4];
  check(save("SHORTEN", data, 100, 0, 0, r) && xos_find(0x80, "SHORTEN", &h) == 0 &&
            xos_args(2, h, &arg, &a) == 0 && arg == 0,
        "OSFIND for output empties a file");
  check(xos_find(0x40, "PROG.AXH -any words", &h2) == 0 && xos_args(2, h2, &arg, &a) == 0 &&
            arg == sizeof data,
        "a name ends at its first blank");
  arg = 5000;
  check(xos_args(1, h, &arg, &a) == 0 && xos_args(0, h, &arg, &a) == 0 && arg == 5000,
        "a pointer beyond the end");
  check(xos_args(2, h, &arg, &a) == 0 && arg == 0, "leaves the extent alone");
  check(xos_args(0, 0, &arg, &a) == 0 && a == 8, "the filing system's number");
  check(xos_find_close(0) == 0 && xos_bget(h, &byte, &eof) == 0 && eof &&
            xos_bget(h2, &byte, &eof) == 0 && eof,
        "closing handle 0 closes every file");
}

/* Requests the PC refuses: each must raise its error, and the next request still works. */
static void refusals(void) {
  int h = 0, byte = 0, eof = 0, a = 0, type = 0;
  unsigned arg = 0, r[4] = {0, 0, 0, 0}, g[3] = {address(back), 10, 0};
  char name[200];
  check(xos_bget(9, &byte, &eof) == 0 && eof, "OSBGET on a handle not open sets the carry");
  check(raised(xos_bput(1, 9), kCantWrite), "OSBPUT on a handle not open");
  check(raised(xos_args(0, 9, &arg, &a), kIllegalHandle), "OSARGS on a handle not open");
  check(raised(xos_args(7, 0, &arg, &a), kUnknownArg), "OSARGS with an unknown reason");
  check(raised(xos_find(0x20, "PROG.AXH", &h), kUnknownOsfind), "OSFIND with an unknown reason");
  check(raised(xos_find(0x40, "NOFILE", &h), kCantOpen), "OSFIND of a missing file");
  check(raised(xos_find_close(9), kIllegalHandle), "closing a handle not open");
  check(raised(xos_file(9, "PROG.AXH", r, &type), kUnknownOsfile), "OSFILE with an unknown reason");
  check(raised(xos_file(0xFF, "NOFILE", r, &type), kCantOpen), "OSFILE load of a missing file");
  check(raised(xos_gbpb(9, 0, g, &eof), kUnknownOsgbpb), "OSGBPB with an unknown reason");
  check(raised(xos_gbpb(3, 9, g, &eof), kIllegalHandle), "OSGBPB on a handle not open");
  memset(name, 'N', sizeof name - 1);
  name[sizeof name - 1] = 0;
  check(xos_find(0x40, name, &h) != 0, "OSFIND of a name too long for the PC");
  check(xos_file(5, name, r, &type) != 0, "OSFILE of a name too long for the PC");
  catalogue("PROG.AXH", r, &type);
  check(type == 1 && r[2] == sizeof data, "the link works on");
}

static void big_file(void) {
  unsigned r[4];
  int type = 0;
  fill(kBigAddress, kBigLength, 4);
  check(save("BIG.AXH", kBigAddress, kBigLength, 0x100000, 0x100000, r) && r[2] == kBigLength,
        "save 16 MiB");
  catalogue("BIG.AXH", r, &type);
  check(type == 1 && r[2] == kBigLength, "the big file's length");
  memset(kBigAddress, 0, kBigLength);
  check(load_at("BIG.AXH", kBigAddress, r) && r[2] == kBigLength &&
            same_as_fill(kBigAddress, kBigLength, 4),
        "load 16 MiB back");
}

int main(void) {
  const char* command = 0;
  os_getenv(&command, 0, 0);
  const char* arg = strchr(command, ' ');
  if (arg && strcmp(arg + 1, "BIG") == 0) {
    big_file();
  } else {
    whole_files();
    byte_streams();
    names_and_pointers();
    refusals();
  }
  unsigned r[4];
  save("FILES.LOG", log_text, (unsigned)log_length, 0, 0, r);
  printf("FILES: %d failed\n", failures);
  return failures;
}
