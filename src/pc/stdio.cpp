/*
 * Sends text to a DOS handle by copying it in pieces into a buffer in the PC's memory and raising
 * INT 21h for each; formatted text is first built on the host.
 */
#include "pc/stdio.h"

#include <algorithm>
#include <cstdio>

namespace pc {

void dos_write(Machine& m, const StdioBuffer& buf, uint16_t handle, std::string_view text) {
  while (!text.empty()) {
    const size_t n = std::min<size_t>(text.size(), buf.size);
    m.mem().copy_in(buf.seg, buf.off, text.data(), n);
    Regs r;
    r.ds = r.es = buf.seg;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(n);
    r.dx = buf.off;
    m.int86(0x21, r);
    if (r.cf()) return;
    text.remove_prefix(n);
  }
}

void dos_vprintf(Machine& m, const StdioBuffer& buf, uint16_t handle, const char* fmt, va_list ap) {
  char text[1024];
  const int n = std::vsnprintf(text, sizeof text, fmt, ap);
  // vsnprintf returns the length it wanted, so a 1500-character result is cut to the 1023 that
  // fit.
  if (n > 0)
    dos_write(m, buf, handle, std::string_view(text, std::min<size_t>(size_t(n), sizeof text - 1)));
}

}  // namespace pc
