// The VDU driver: the coprocessor's OSWRCH byte stream as text on the PC screen, with the
// control codes and their parameters, a text window, paged mode and the copy cursor, and
// copies to the spool file, the printer and the serial line.
#pragma once

namespace resident {

struct Zembrin;

// The start state: whole-screen window, cleared, cursor at the top left.
void scr_init(Zembrin& z);
// One output byte, 0 to 255.
void scr_putc(Zembrin& z, int c);
// Whether the bytes that follow go to the screen alone: no spool file, standard I/O, printer or
// serial stream, copy cursor or control code collecting its parameters, and the VDU enabled.
// Only the driver's own handling of a byte that is not printable changes that.
bool scr_text_only(const Zembrin& z);
// A printable byte (32 to 255 but 127) while scr_text_only() holds, shown as scr_putc() shows it.
void scr_put_text(Zembrin& z, int c);
// The bytes `next` gives, shown as scr_putc() shows them, until it gives -1 or `limit` have
// gone; how many went. A run of printable text takes the short way.
template <class Next>
int scr_put_all(Zembrin& z, int limit, Next next) {
  int moved = 0;
  bool text_only = scr_text_only(z);
  for (int c; moved < limit && (c = next()) >= 0; ++moved) {
    if (text_only && c > 31 && c != 127) {
      scr_put_text(z, c);
      continue;
    }
    scr_putc(z, c);
    text_only = scr_text_only(z);
  }
  return moved;
}
void set_stdio(Zembrin& z, int on);
void scr_curs(Zembrin& z, int row, int col);
// Blanks the text window with the current attribute and homes the cursor.
void scr_clear(Zembrin& z);
void srd_cur_pos(Zembrin& z, int& row, int& col);
void beep(Zembrin& z);

// The copy cursor, driven by the cursor-editing keys.
void turn_blob_on(Zembrin& z);
void blob_off(Zembrin& z);
void scr_left(Zembrin& z);
void scr_right(Zembrin& z);
void scr_up(Zembrin& z);
void scr_down(Zembrin& z);

}  // namespace resident
