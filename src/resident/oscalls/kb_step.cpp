// What a typed key does: the escape character raises the escape condition (or the escape
// event, or is an ordinary key); Return ends cursor editing; every other key is queued.

#include "resident/display/vdu.h"
#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/osbyte.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kReturn = 0x0D;

// A byte-sized setting, read through OSBYTE without changing it.
int read_setting(Zembrin& z, int a) {
  int x = 0, y = 0, carry = 0;
  osbyte(z, a, 0, 0xFF, &x, &y, &carry);
  return x & 0xFF;
}

}  // namespace

void raise_escape(Zembrin& z) {
  blob_off(z);
  z.oscalls.esc_flag = 1;
  z.pc.disable();
  wr_reg1(z, kEscapeSet);
  z.pc.enable();
}

void kb_step(Zembrin& z) {
  const int c = kb_ip(z);
  const int escape = read_setting(z, 220);
  const int brk = read_setting(z, 200);
  // A key that gives nothing never counts as the escape character, whatever it is set to.
  if (c != 0 && c == escape && (brk & 1) == 0) {
    if (z.devices.event_mask[kEventEscape] == 0xFF) {
      event(z, kEventEscape, 0, 0);
    } else if (read_setting(z, 229) != 0) {
      save_kbchar(z, c);
    } else {
      raise_escape(z);
    }
  } else if (c == kReturn) {
    blob_off(z);
    save_kbchar(z, c);
  } else if (!z.core.exittodos && c != 0) {
    save_kbchar(z, c);
  }
}

}  // namespace resident
