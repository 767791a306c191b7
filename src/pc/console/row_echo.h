// Echo of the text programs draw through the BIOS character functions, as lines on the host's
// standard output: a row is written once the cursor leaves it or it scrolls. Text DOS writes
// itself already reached the output, so the echo continues such a line rather than repeat it.
#pragma once

#include <functional>
#include <string_view>

#include "pc/console/screen.h"

namespace pc {

class RowEcho {
 public:
  using Screen = std::function<TextScreen()>;
  using Sink = std::function<void(std::string_view)>;

  RowEcho(Screen screen, Sink out) : screen_(std::move(screen)), out_(std::move(out)) {}

  void drawn(int row, int col);
  void cursor_moved(int row);
  void scrolling(int top, int bottom);
  // DOS output is about to be written; `row`, `col` is where the cursor ends after it.
  void before_output();
  void after_output(std::string_view bytes, int row, int col);
  // Writes whatever is still pending (power off, mode set).
  void finish();

 private:
  void flush(bool end_line);

  Screen screen_;
  Sink out_;
  int pending_row_ = -1;  // the row drawn on since it was last echoed
  int pending_from_ = 0;  // its first cell drawn
  bool midline_ = false;  // the output's current line is not ended
  int midline_row_ = -1;  // the row that line shows, and how far
  int midline_end_ = 0;
};

}  // namespace pc
