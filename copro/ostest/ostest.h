/* OSTEST: every OS call a coprocessor program can make, served over the Tube by the PC, with
 * its results checked. One line per check, "ok" or "FAIL", then "N passed, M failed".
 *
 * The checks work in the current directory of the current drive, on files whose names begin
 * with OT, and delete what they make. */
#ifndef OSTEST_H
#define OSTEST_H

#include "os.h"

/* The errors the PC raises: "Vantrel: ERROR - " and the message, with these numbers. */
enum {
  ERR_OUTSIDE_FILE = 183,
  ERR_TOO_MANY_OPEN = 192,
  ERR_FILE_OPEN = 194,
  ERR_BAD_NAME = 204,
  ERR_NOT_FOUND = 214,
  ERR_SYNTAX = 220,
  ERR_BAD_HANDLE = 222,
  ERR_EOF = 223,
  ERR_BAD_COMMAND = 254,
  ERR_FILE_LENGTH = 157,
  ERR_CANT_OPEN = 162,
  ERR_ARTHUR_FORMAT = 163,
  ERR_CANT_WRITE = 166,
  ERR_OPEN_FOR_WRITING = 174,
  ERR_CANT_DELETE = 229,
  ERR_UNKNOWN_OSFILE = 235,
  ERR_UNKNOWN_ARG = 236,
  ERR_UNKNOWN_OSFIND = 237,
  ERR_UNKNOWN_OSGBPB = 238,
};

/* check.c: the checks' lines and counts. Each returns whether the check passed. */
void ot_group(const char* name);
int ot_true(int ok, const char* what);
int ot_eq(unsigned got, unsigned want, const char* what);
int ot_str(const char* got, const char* want, const char* what);
/* The call succeeded. */
int ot_ok(const os_error* e, const char* what);
/* The call failed with the PC's error of this number and message. */
int ot_pc_error(const os_error* e, int number, const char* message, const char* what);
/* The call failed with exactly this error. */
int ot_error(const os_error* e, int number, const char* text, const char* what);
int ot_failed(void);
void ot_summary(void);

/* trap.S: with ot_handler installed as the error handler (R0 value ot_jump, buffer ot_caught),
 * ot_try runs fn(arg) and returns 1 when an error reached the handler, 0 when fn returned. */
typedef struct ot_error_buffer {
  unsigned pc;
  os_error error;
} ot_error_buffer;
extern ot_error_buffer ot_caught;
extern unsigned ot_jump[10];
void ot_handler(void);
int ot_try(void (*fn)(void* arg), void* arg);

/* pcmem.c: PC memory, ports and DOS, through OSWORD 5, 6, 128, 129, 133, 134. */
typedef struct pc_regs {
  unsigned short ax, bx, cx, dx, si, di, bp, ds, es, flags;
} pc_regs;
#define PC_CARRY 1u
os_error* pc_int(int number, pc_regs* r);
/* The scratch block's segment, offset and size. */
os_error* pc_scratch(unsigned* segment, unsigned* offset, unsigned* size);
os_error* pc_peek(unsigned segment, unsigned offset, unsigned char* byte);
os_error* pc_poke(unsigned segment, unsigned offset, unsigned char byte);
/* Reads up to n bytes from the start of a DOS file into out; *length gets its DOS length.
 * Returns 0 when DOS opened and read it. */
int dos_read_head(const char* dos_name, unsigned char* out, unsigned n, unsigned* length);

/* Helpers shared by the groups. */
unsigned be32(const unsigned char* b);
/* The full DOS name of a file in the current directory, from OSGBPB 6. */
void current_dos_name(const char* leaf, char* out, int size);
void remove_file(const char* name);

/* The groups, each in a file of its own. */
void test_osbyte(void);
void test_osword(void);
void test_streams(void);
void test_osfile(void);
void test_osgbpb(void);
void test_oscli(void);
void test_escape(void);
void test_handlers(void);

#endif
