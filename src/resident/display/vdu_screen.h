// The driver's own cursor, window and scrolling operations, shared by its files.
#pragma once

namespace resident {

struct Zembrin;

void scr_set_window(Zembrin& z, int left, int right, int top, int bottom);
void scr_page_wait(Zembrin& z);
void scr_scroll_up(Zembrin& z);
void scr_scroll_down(Zembrin& z);
void scr_fwd(Zembrin& z);
void scr_back(Zembrin& z);
void scr_cr(Zembrin& z);
void scr_lf(Zembrin& z);
void scr_vt(Zembrin& z);
void scr_cls(Zembrin& z);
void scr_home(Zembrin& z);
void scr_del(Zembrin& z);
// True while the copy cursor is on and its screen, the coprocessor's, is the live one. While
// the DOS screen is live the copy cursor waits in the saved screen and nothing of it is drawn.
bool blob_shown(const Zembrin& z);
// Inverts the cell under the text cursor while the copy cursor is shown; called in pairs
// around an action, it takes the blob away and draws it again.
void blob_toggle(Zembrin& z);

}  // namespace resident
