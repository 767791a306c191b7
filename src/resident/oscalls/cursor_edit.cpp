// Cursor editing: the arrows move a copy cursor over the screen and COPY types the character
// under it, as on the BBC family.

#include "resident/display/bios_primitives.h"
#include "resident/display/vdu.h"
#include "resident/oscalls/keyboard.h"
#include "resident/zembrin.h"

namespace resident {

int cursor_edit_key(Zembrin& z, int key) {
  // With the DOS screen live (a client serving without the swap) there is nothing to edit.
  if (z.screens.in_arm_world != 1) {
    beep(z);
    return 0;
  }
  if (!z.vdu.blob_on) {
    if (key == kKeyCopy || z.core.using_stdio) {
      beep(z);
      return 0;
    }
    turn_blob_on(z);
  }
  switch (key) {
    case kKeyCopy: {
      const int c = srd_char(z) & 0xFF;
      scr_right(z);
      return bbc_char(c);
    }
    case kKeyLeft:
      scr_left(z);
      break;
    case kKeyRight:
      scr_right(z);
      break;
    case kKeyDown:
      scr_down(z);
      break;
    case kKeyUp:
      scr_up(z);
      break;
  }
  return 0;
}

}  // namespace resident
