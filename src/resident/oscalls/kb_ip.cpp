// Reading one key: from the BIOS with its scan code and shift state, or from DOS standard
// input when the coprocessor's screen is standard I/O.

#include "resident/display/bios_primitives.h"
#include "resident/oscalls/keyboard.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kScanEsc = 0x01;
constexpr int kScan102Key = 0x56;  // the extra key of 102-key keyboards; Shift+F3 otherwise

int stdio_key(Zembrin& z) {
  pc::Regs r = z.pc.regs();
  do {
    r.ax = 0x0600;
    r.dx = 0x00FF;
    z.pc.int86(0x21, r);
  } while (r.zf());
  return r.al();
}

}  // namespace

int kb_ip(Zembrin& z) {
  if (z.core.using_stdio) return stdio_key(z);

  const int word = kb_get(z);
  const int scan = (word >> 8) & 0xFF;
  const int c = word & 0xFF;
  const int shift_state = kb_status(z);

  const int key = scan_key(scan);
  if (key >= 0) {
    // With Num Lock on the keypad gives its digits and point.
    if ((c >= '0' && c <= '9') || c == '.') return c;
    if (c != 0 && scan == kScan102Key) return c;
    return convert_key(z, key, shift_state) & 0xFF;
  }
  if (z.oscalls.control_escape_enable && scan == kScanEsc && (shift_state & kShiftCtrl)) {
    z.core.exittodos = 1;
    return 0;
  }
  return bbc_char(c);
}

}  // namespace resident
