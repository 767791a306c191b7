// The copy cursor: while it is shown the hardware cursor sits on it and the text cursor is a
// cell in inverted colours. It wraps around inside the window and never scrolls it. It lives
// on the coprocessor's screen and is never drawn on the DOS one.
#include <algorithm>

#include "resident/display/bios_primitives.h"
#include "resident/display/vdu.h"
#include "resident/display/vdu_screen.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

void show_copy_cursor(Zembrin& z) {
  posn_curs(z, z.vdu.copy_row, z.vdu.copy_col);
}

// One step along an axis of the window: from its edge (or the screen's, for a copy cursor
// that started outside the window) to the opposite edge. Returns true when it wrapped.
bool step(int16_t& at, int delta, int16_t from_edge, int16_t to_edge, int screen_last) {
  const bool wrap =
      delta > 0 ? (at == from_edge || at >= screen_last) : (at == from_edge || at <= 0);
  at = wrap ? to_edge : static_cast<int16_t>(std::clamp(at + delta, 0, screen_last));
  return wrap;
}

void move_across(Zembrin& z, int delta) {
  Vdu& v = z.vdu;
  const bool right = delta > 0;
  if (step(v.copy_col, delta, right ? v.wmaxcol : v.wmincol, right ? v.wmincol : v.wmaxcol,
           kScreenCols - 1))
    step(v.copy_row, delta, right ? v.wmaxrow : v.wminrow, right ? v.wminrow : v.wmaxrow,
         kScreenRows - 1);
  show_copy_cursor(z);
}

void move_vertically(Zembrin& z, int delta) {
  Vdu& v = z.vdu;
  const bool down = delta > 0;
  step(v.copy_row, delta, down ? v.wmaxrow : v.wminrow, down ? v.wminrow : v.wmaxrow,
       kScreenRows - 1);
  show_copy_cursor(z);
}

}  // namespace

bool blob_shown(const Zembrin& z) {
  return z.vdu.blob_on == 1 && z.screens.in_arm_world == 1;
}

void blob_toggle(Zembrin& z) {
  Vdu& v = z.vdu;
  if (!blob_shown(z)) return;
  posn_curs(z, v.srow, v.scol);
  const int cell = srd_char(z);
  const int a = (cell >> 8) & 0xFF;
  const int inverted = (a & 0x77) == 0x70 ? ((a & 0x88) | 0x07) : ((a & 0x88) | 0x70);
  outchar(z, cell & 0xFF, inverted);
  show_copy_cursor(z);
}

void turn_blob_on(Zembrin& z) {
  Vdu& v = z.vdu;
  v.blob_on = 1;
  v.copy_row = v.srow;
  v.copy_col = v.scol;
  blob_toggle(z);
}

// Return and Escape typed while the DOS screen is live (keys a client's serve loop takes)
// end nothing there: the DOS screen and its cursor are not the copy cursor's.
void blob_off(Zembrin& z) {
  if (z.screens.in_arm_world != 1) return;
  blob_toggle(z);
  z.vdu.blob_on = 0;
  posn_curs(z, z.vdu.srow, z.vdu.scol);
}

void scr_left(Zembrin& z) {
  move_across(z, -1);
}

void scr_right(Zembrin& z) {
  move_across(z, 1);
}

void scr_up(Zembrin& z) {
  move_vertically(z, -1);
}

void scr_down(Zembrin& z) {
  move_vertically(z, 1);
}

}  // namespace resident
