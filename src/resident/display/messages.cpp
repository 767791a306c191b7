#include "resident/display/messages.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "resident/display/vdu.h"
#include "resident/filing/open_files.h"
#include "resident/layout.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint16_t kStdout = 1;
constexpr uint16_t kStderr = 2;
// Output stream bit 4: the spool file is not written.
constexpr uint16_t kNoSpool = 0x10;

// vsnprintf never runs past the buffer: a longer message is cut at 511 characters.
void vformat(char (&buf)[kMessageBuffer], size_t at, const char* fmt, va_list ap) {
  std::vsnprintf(buf + at, sizeof buf - at, fmt, ap);
}

// The spool copy of a message printed in standard I/O mode, line ends and all. A failed
// write ends the spool without a word.
void spool_text(Zembrin& z, const char* text) {
  Output& o = z.output;
  if (o.spool_handle == 0 || (o.output_stream & kNoSpool) != 0) return;
  const size_t n = std::strlen(text);
  if (n == 0) return;
  z.pc.copy_in(layout::kSpoolText, text, n);
  uint16_t done = 0;
  if (adfs_write(z, o.spool_handle, layout::kSpoolText, static_cast<uint16_t>(n), done) == 0 &&
      done == n)
    return;
  adfs_close(z, o.spool_handle);
  o.spool_handle = 0;
}

void print_text(Zembrin& z, uint16_t handle, const char* text) {
  if (z.core.using_stdio) {
    z.pc.write(handle, text);
    spool_text(z, text);
  } else {
    scr_puts(z, text);
  }
}

}  // namespace

void format_fixed(char* out, size_t size, const char* s) {
  if (size == 0) return;
  size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) out[n++] = c;
  };
  while (*s != '\0') {
    if (*s != '%') {
      put(*s++);
      continue;
    }
    ++s;
    if (*s == '%') {
      put(*s++);
      continue;
    }
    s += std::strspn(s, "-+ #0'");
    s += std::strspn(s, "0123456789*");
    if (*s == '.') s += 1 + std::strspn(s + 1, "0123456789*");
    s += std::strspn(s, "hlLqjzt");
    if (*s != '\0') ++s;
  }
  out[n] = '\0';
}

void output_strings(Zembrin& z, const char* fmt, ...) {
  char buf[kMessageBuffer];
  va_list ap;
  va_start(ap, fmt);
  vformat(buf, 0, fmt, ap);
  va_end(ap);
  print_text(z, kStdout, buf);
}

void output_string(Zembrin& z, const char* s) {
  char buf[kMessageBuffer];
  format_fixed(buf, sizeof buf, s);
  print_text(z, kStdout, buf);
}

void output_error_strings(Zembrin& z, const char* fmt, ...) {
  char buf[kMessageBuffer];
  const int n = std::snprintf(buf, sizeof buf, "%s: ", kLabel);
  va_list ap;
  va_start(ap, fmt);
  vformat(buf, static_cast<size_t>(n), fmt, ap);
  va_end(ap);
  print_text(z, z.core.using_stdio ? kStderr : kStdout, buf);
}

void output_error_string(Zembrin& z, const char* s) {
  char buf[kMessageBuffer];
  const int n = std::snprintf(buf, sizeof buf, "%s: ", kLabel);
  format_fixed(buf + n, sizeof buf - static_cast<size_t>(n), s);
  print_text(z, z.core.using_stdio ? kStderr : kStdout, buf);
}

void op_change(Zembrin& z) {
  Output& o = z.output;
  o.op_rs232 = o.output_stream & 0x01 ? 1 : 0;
  o.op_scrn = o.output_stream & 0x02 ? 0 : 1;
  o.op_lpt = o.output_stream & 0x04 ? 0 : 1;
  o.lpt_enable = o.output_stream & 0x08 ? 1 : 0;
}

void version(Zembrin& z) {
  output_strings(z, "Vantrel Interface Software.  %s\n", vrsn_id);
}

void version_printf(Zembrin& z) {
  z.pc.printf(kStdout, "%s Application Card Interface Software.  %s\n", kLabel, vrsn_id);
}

// The screen path: each line feed goes out as carriage return, line feed, and the runs of
// plain text between take the driver's short way.
void scr_puts(Zembrin& z, const char* s) {
  bool returned = false;
  scr_put_all(z, INT_MAX, [&]() -> int {
    if (*s == '\0') return -1;
    if (*s == '\n' && !returned) {
      returned = true;
      return '\r';
    }
    returned = false;
    return static_cast<uint8_t>(*s++);
  });
}

void spool_printf(Zembrin& z, const char* fmt, ...) {
  if (z.output.spool_handle == 0 || (z.output.output_stream & kNoSpool) != 0) return;
  char buf[kMessageBuffer];
  va_list ap;
  va_start(ap, fmt);
  vformat(buf, 0, fmt, ap);
  va_end(ap);
  spool_text(z, buf);
}

}  // namespace resident
