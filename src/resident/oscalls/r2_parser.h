// The coprocessor's operating-system calls on register 2: one request code, the call's bytes,
// the service, the reply bytes.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// Request codes.
enum : int {
  RDCHNO = 0x00,
  CLINO = 0x02,
  SBYTENO = 0x04,
  BYTENO = 0x06,
  WORDNO = 0x08,
  RDLNNO = 0x0A,
  ARGSNO = 0x0C,
  BGETNO = 0x0E,
  BPUTNO = 0x10,
  FINDNO = 0x12,
  FILENO = 0x14,
  GBPBNO = 0x16,
  EXITNO = 0x18,
  // This system's own, after EXITNO: an exit with a status (one byte follows, 1 to 255), and
  // the top of the coprocessor's memory (four bytes follow, most significant first).
  EXITRCNO = 0x1A,
  MEMTOPNO = 0x1C,
};

// Serves one request whose code has been read: 0 served, the pending result (a character
// read left outstanding), or an internal error code for the serve loop to raise.
int r2_parser(Zembrin& z, int code);
// FS_ERRORS: while set, the filing calls raise no errors on the coprocessor.
void ignore_fs_errors(Zembrin& z, int flag);

}  // namespace resident
