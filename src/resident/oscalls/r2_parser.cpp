// The request parser: what is read before each service runs, what the parser itself answers,
// and which results become errors on the coprocessor.

#include "resident/oscalls/r2_parser.h"

#include <cstring>
#include <iterator>

#include "resident/cli/cli.h"
#include "resident/display/messages.h"
#include "resident/filing/filing_calls.h"
#include "resident/filing/open_files.h"
#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/monitor.h"
#include "resident/oscalls/osbyte.h"
#include "resident/oscalls/osword.h"
#include "resident/tube/errors.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kParms = 50;
constexpr int kCliLine = 128;
// A WORDNO request may announce up to 255 block bytes; all of them are read, so that the
// register stays in step even when the block is refused.
constexpr int kWordRequest = 2 + 255 + 1;

int read_parms(Zembrin& z, uint8_t* buf, int count) {
  int received = 0;
  return rd_parms_reg2(z, buf, count, &received);
}

// A name too long for its buffer ends the request unanswered, as a time-out does: only the
// error report lets the waiting coprocessor go, so neither is ever hidden.
int filing_result(Zembrin& z, int rc) {
  return z.oscalls.fs_errors_ignored && rc != kTubeTimeout && rc != kStringTooLong ? 0 : rc;
}

int read_char(Zembrin& z) {
  const int c = ip_get(z);
  const int esc = z.oscalls.esc_flag;
  if (static_cast<int8_t>(c) > 0x20) {
    r2_monitor(z, "r2_parser( RDCHNO ):\t(char, esc_flag) = (%c, %d)\n", c, esc);
  } else {
    r2_monitor(z, "r2_parser( RDCHNO ):\t(char, esc_flag) = (0x%x, %d)\n", c, esc);
  }
  if (z.core.exittodos) return kErrPending;
  const int rc = wr_reg2(z, esc == 1 ? 0x80 : 0x00);
  if (rc != 0) return rc;
  return wr_reg2(z, static_cast<uint16_t>(c));
}

int command_line(Zembrin& z) {
  char line[kCliLine];
  const int rc = rdstr_reg2(z, line, kCliLine);
  // A line longer than the buffer has been read to its end and is refused whole, with its
  // reply, rather than cut: a cut line could name another file.
  if (rc == kStringTooLong) {
    output_error_string(z, "OSCLI: Command line too long.\n");
    const int sent = wr_reg2(z, 0x00);
    return sent != 0 ? sent : kErrBadCommand;
  }
  if (rc != 0) return rc;
  line[strcspn(line, "\r\n")] = '\0';
  r2_monitor(z, "r2_parser( CLINO ):\t(cli_string) = (%s)\n", line);
  return r2_cli(z, line);
}

// SBYTENO and BYTENO: an unknown number is answered and raises nothing.
int byte_call(Zembrin& z, int count, int (*serve)(Zembrin&, const uint8_t*), const char* name) {
  uint8_t buf[kParms] = {};
  int rc = read_parms(z, buf, count);
  if (rc != 0) return rc;
  rc = serve(z, buf);
  if (rc != kErrUnknownOsbyte) return rc;
  r2_monitor(z, "r2_parser( %s ):\tIgnoring unknown OSBYTE\n", name);
  return 0;
}

int word_call(Zembrin& z) {
  uint8_t buf[kWordRequest] = {};
  int rc = read_parms(z, buf, 2);
  if (rc != 0) return rc;
  rc = read_parms(z, buf + 2, buf[1] + 1);
  r2_monitor(z, "r2_parser( WORDNO ): (number) = (%d)\n", buf[0]);
  return rc != 0 ? rc : r2_word(z, buf);
}

int bget(Zembrin& z) {
  const int handle = rd_reg2(z);
  if (handle < 0) return handle;
  uint8_t byte = 0;
  int first = 0;
  if (adfs_bget(z, static_cast<uint16_t>(handle), byte) == 0) {
    r2_monitor(z, "r2_parser( BGETNO ):\t(handle, byte) = (%d, %d)\n", handle, byte);
  } else {
    // The carry tells the coprocessor; the failure raises no error.
    r2_monitor(z, "r2_parser( OSBGET):\tfailed\n");
    first = 0x80;
    byte = 0x00;
  }
  wr_reg2(z, static_cast<uint16_t>(first));
  return wr_reg2(z, byte);
}

int bput(Zembrin& z) {
  const int handle = rd_reg2(z);
  if (handle < 0) return handle;
  const int byte = rd_reg2(z);
  if (byte < 0) return byte;
  r2_monitor(z, "r2_parser( BPUTNO ):\t(handle, byte) = (%d, %d)\n", handle, byte);
  const int rc =
      filing_result(z, adfs_bput(z, static_cast<uint16_t>(handle), static_cast<uint8_t>(byte)));
  return rc == 0 ? wr_reg2(z, 0x00) : rc;
}

int args(Zembrin& z) {
  uint8_t buf[kParms] = {};
  int rc = read_parms(z, buf, 6);
  r2_monitor(z, "r2_parser( OSARGS )\n");
  if (rc == 0) rc = r2_args(z, buf);
  return filing_result(z, rc);
}

int find(Zembrin& z) {
  r2_monitor(z, "r2_parser( FINDNO )\n");
  const int a = rd_reg2(z);
  if (a < 0) return filing_result(z, a);
  const int rc = r2_find(z, static_cast<uint8_t>(a));
  // A close that failed answered nothing; with its error hidden it is answered as done.
  if (a == 0 && rc != 0 && rc != kTubeTimeout && z.oscalls.fs_errors_ignored)
    return wr_reg2(z, 0x00);
  return filing_result(z, rc);
}

int file(Zembrin& z) {
  uint8_t buf[kParms] = {};
  const int rc = read_parms(z, buf, 16);
  r2_monitor(z, "r2_parser( FILENO )\n");
  if (rc != 0) return rc;
  return filing_result(z, r2_file(z, buf));
}

int gbpb(Zembrin& z) {
  r2_monitor(z, "r2_parser( GBPBNO )\n");
  uint8_t buf[kParms] = {};
  int rc = read_parms(z, buf, 14);
  if (rc == 0) rc = r2_gbpb(z, buf);
  return filing_result(z, rc);
}

// Line input is edited on the coprocessor itself.
int read_line(Zembrin& z) {
  r2_monitor(z, "r2_parser( RDLNNO ):\tError RDLN occured.\n");
  return kErrUnknownR2;
}

int program_exit(Zembrin& z) {
  r2_monitor(z, "r2_parser( EXITNO )\n");
  z.core.exitonexit = 1;
  z.core.exit_status = 0;
  return 0;
}

// The coprocessor's line or program ended with a status other than 0.
int program_exit_status(Zembrin& z) {
  const int status = rd_reg2(z);
  if (status < 0) return status;
  r2_monitor(z, "r2_parser( EXITRCNO ):\t(status) = (%d)\n", status);
  z.core.exitonexit = 1;
  z.core.exit_status = static_cast<uint16_t>(status);
  return 0;
}

// How much memory the coprocessor has, for the transfers to check against before they start.
int memory_top(Zembrin& z) {
  uint8_t buf[4] = {};
  const int rc = read_parms(z, buf, 4);
  if (rc != 0) return rc;
  uint32_t top = 0;
  get_qbyte(buf, 0, -1, &top);
  r2_monitor(z, "r2_parser( MEMTOPNO ):\t(top) = (0x%lx)\n", static_cast<unsigned long>(top));
  z.core.arm_memory_top = top;
  return 0;
}

int sbyte(Zembrin& z) {
  return byte_call(z, 2, r2_sbyte, "SBYTENO");
}
int byte(Zembrin& z) {
  return byte_call(z, 3, r2_byte, "BYTENO");
}

struct Request {
  int code;
  int (*serve)(Zembrin&);
};

constexpr Request kRequests[] = {
    {RDCHNO, read_char},    {CLINO, command_line},
    {SBYTENO, sbyte},       {BYTENO, byte},
    {WORDNO, word_call},    {RDLNNO, read_line},
    {ARGSNO, args},         {BGETNO, bget},
    {BPUTNO, bput},         {FINDNO, find},
    {FILENO, file},         {GBPBNO, gbpb},
    {EXITNO, program_exit}, {EXITRCNO, program_exit_status},
    {MEMTOPNO, memory_top},
};

}  // namespace

int r2_parser(Zembrin& z, int code) {
  const Request* r = std::begin(kRequests);
  while (r != std::end(kRequests) && r->code != code) ++r;
  if (r != std::end(kRequests)) return r->serve(z);
  r2_monitor(z, "r2_parser:\tUnknown operation %d\n", code);
  return kErrUnknownR2;
}

void ignore_fs_errors(Zembrin& z, int flag) {
  z.oscalls.fs_errors_ignored = static_cast<uint16_t>(flag);
}

}  // namespace resident
