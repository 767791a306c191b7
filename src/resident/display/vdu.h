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
