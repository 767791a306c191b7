// Cursor movement, the text window, scrolling and the page stop. The cursor wraps and the
// window scrolls when the cursor stands exactly on the window's edge; a cursor placed outside
// the window meets the screen's edge instead, so that it never leaves the screen.
#include "resident/display/vdu_screen.h"

#include <algorithm>

#include "resident/display/bios_primitives.h"
#include "resident/display/vdu.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kLastRow = kScreenRows - 1;
constexpr int kLastCol = kScreenCols - 1;

int16_t clamp(int v, int lo, int hi) {
  return static_cast<int16_t>(std::clamp(v, lo, hi));
}

uint16_t corner(int row, int col) {
  return static_cast<uint16_t>((row << 8) | (col & 0xFF));
}

void scroll(Zembrin& z, uint8_t function, uint8_t lines) {
  const Vdu& v = z.vdu;
  pc::Regs r = z.pc.regs();
  r.ax = static_cast<uint16_t>((function << 8) | lines);
  r.bx = static_cast<uint16_t>(v.scr_atts << 8);
  r.cx = v.w_topleft;
  r.dx = v.w_botright;
  z.pc.int86(0x10, r);
}

void show_cursor(Zembrin& z) {
  posn_curs(z, z.vdu.srow, z.vdu.scol);
}

// The row below: a wrap or line feed from the window's bottom row (or the screen's) scrolls.
void next_row(Zembrin& z) {
  Vdu& v = z.vdu;
  if (v.srow == v.wmaxrow || v.srow >= kLastRow) {
    v.srow = clamp(v.srow, 0, kLastRow);
    scr_scroll_up(z);
    return;
  }
  ++v.srow;
  show_cursor(z);
}

void previous_row(Zembrin& z) {
  Vdu& v = z.vdu;
  if (v.srow == v.wminrow || v.srow <= 0) {
    v.srow = clamp(v.srow, 0, kLastRow);
    scr_scroll_down(z);
    return;
  }
  --v.srow;
  show_cursor(z);
}

// From the window's last column (or the screen's) to the first of the next row.
[[gnu::noinline]] void wrap_fwd(Zembrin& z) {
  z.vdu.scol = z.vdu.wmincol;
  scr_page_wait(z);
  next_row(z);
}

}  // namespace

void scr_set_window(Zembrin& z, int left, int right, int top, int bottom) {
  Vdu& v = z.vdu;
  // Every edge stays on the screen, so that the cursor homed into the window does too.
  v.wmincol = clamp(left, 0, kLastCol);
  v.wmaxcol = clamp(right, 0, kLastCol);
  v.wminrow = clamp(top, 0, kLastRow);
  v.wmaxrow = clamp(bottom, 0, kLastRow);
  v.wdw_depth = static_cast<int16_t>(v.wmaxrow - v.wminrow + 1);
  scr_home(z);
  // A window given inside out scrolls and clears the rectangle its corners span.
  v.w_topleft = corner(std::min(v.wminrow, v.wmaxrow), std::min(v.wmincol, v.wmaxcol));
  v.w_botright = corner(std::max(v.wminrow, v.wmaxrow), std::max(v.wmincol, v.wmaxcol));
}

void scr_curs(Zembrin& z, int row, int col) {
  Vdu& v = z.vdu;
  v.srow = clamp(row, 0, kLastRow);
  v.scol = clamp(col, 0, kLastCol);
  show_cursor(z);
}

void scr_page_wait(Zembrin& z) {
  Vdu& v = z.vdu;
  if (v.paged_mode == 0) return;
  ++v.num_lines;
  if (v.num_lines < (v.wdw_depth / 4) * 3) return;
  while ((kb_status(z) & (kShiftRight | kShiftLeft)) == 0) {
  }
  v.num_lines = 0;
}

void scr_scroll_up(Zembrin& z) {
  Vdu& v = z.vdu;
  scroll(z, 0x06, 1);
  if (v.blob_on && v.copy_row != v.wminrow && v.copy_row > 0) --v.copy_row;
  show_cursor(z);
}

void scr_scroll_down(Zembrin& z) {
  Vdu& v = z.vdu;
  scroll(z, 0x07, 1);
  if (v.blob_on && v.copy_row != v.wmaxrow && v.copy_row < kLastRow) ++v.copy_row;
  show_cursor(z);
}

void scr_clear(Zembrin& z) {
  scroll(z, 0x06, 0);
  scr_home(z);
}

// The step after every character shown: only the wrap at the row's end costs more.
void scr_fwd(Zembrin& z) {
  Vdu& v = z.vdu;
  if (v.scol == v.wmaxcol || v.scol >= kLastCol) {
    wrap_fwd(z);
    return;
  }
  ++v.scol;
  show_cursor(z);
}

void scr_back(Zembrin& z) {
  Vdu& v = z.vdu;
  if (v.scol == v.wmincol || v.scol <= 0) {
    v.scol = v.wmaxcol;
    previous_row(z);
    return;
  }
  --v.scol;
  show_cursor(z);
}

void scr_lf(Zembrin& z) {
  scr_page_wait(z);
  next_row(z);
}

void scr_vt(Zembrin& z) {
  previous_row(z);
}

void scr_cr(Zembrin& z) {
  z.vdu.scol = z.vdu.wmincol;
  show_cursor(z);
}

void scr_home(Zembrin& z) {
  scr_curs(z, z.vdu.wminrow, z.vdu.wmincol);
}

void scr_cls(Zembrin& z) {
  Vdu& v = z.vdu;
  v.scol = v.wmincol;
  v.srow = v.wminrow;
  scr_clear(z);
  show_cursor(z);
}

void scr_del(Zembrin& z) {
  scr_back(z);
  outchar(z, ' ', z.vdu.scr_atts);
}

void srd_cur_pos(Zembrin& z, int& row, int& col) {
  row = z.vdu.srow;
  col = z.vdu.scol;
}

void beep(Zembrin& z) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x0E07;
  r.bx = 0;
  z.pc.int86(0x10, r);
}

}  // namespace resident
