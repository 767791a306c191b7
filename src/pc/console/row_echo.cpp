/*
 * Gathers what is drawn on one screen row and sends the row's text to the sink, reading it from
 * the screen only at flush time. So scrolling and before_output must be called before the screen
 * changes. The midline fields record where an unfinished output line ends, so that a later flush
 * can continue it.
 */
#include "pc/console/row_echo.h"

#include <algorithm>

namespace pc {

void RowEcho::drawn(int row, int col) {
  if (pending_row_ != row) {
    flush(true);
    pending_row_ = row;
    pending_from_ = col;
  } else {
    pending_from_ = std::min(pending_from_, col);
  }
}

void RowEcho::cursor_moved(int row) {
  if (pending_row_ >= 0 && row != pending_row_) flush(true);
}

void RowEcho::scrolling(int top, int bottom) {
  if (pending_row_ >= top && pending_row_ <= bottom) flush(true);
  // Once its row has scrolled, the open line matches no row, so the next flush starts a new one.
  if (midline_row_ >= top && midline_row_ <= bottom) midline_row_ = -1;
}

void RowEcho::before_output() {
  flush(false);
}

void RowEcho::after_output(std::string_view bytes, int row, int col) {
  if (bytes.empty()) return;
  midline_ = bytes.back() != '\n';
  midline_row_ = row;
  midline_end_ = col;
}

void RowEcho::finish() {
  flush(true);
}

void RowEcho::flush(bool end_line) {
  if (pending_row_ < 0) return;
  const TextScreen s = screen_();
  int from = 0;
  if (midline_ && midline_row_ == pending_row_) {
    // If DOS text ended at column 8 and drawing began at 10, starting from 8 keeps the two-cell
    // gap.
    from = std::min(pending_from_, midline_end_);
  } else if (midline_) {
    out_("\n");
  }
  // A line that DOS output continues keeps its blanks up to the cursor, where DOS writes.
  const int keep = !end_line && s.cursor_row == pending_row_ ? s.cursor_col : 0;
  out_(s.row_text(pending_row_, from, keep));
  if (end_line) {
    out_("\n");
    midline_ = false;
    midline_row_ = -1;
  } else {
    midline_ = true;
    midline_row_ = pending_row_;
    midline_end_ = std::max({from, keep, s.row_end(pending_row_)});
  }
  pending_row_ = -1;
}

}  // namespace pc
