// Draws the PC screen on an xterm-like terminal: CP437 glyphs as UTF-8, the PC's colours and
// attributes as SGR, and the cursor. After the first frame only cells that changed are sent.
// A terminal smaller than 80x25 shows the top-left part and a line saying so.
#pragma once

#include <optional>
#include <string>

#include "pc/console/screen.h"

namespace pc {

class Renderer {
 public:
  // The bytes that bring the terminal from the last frame to `next`.
  std::string frame(const TextScreen& next, int term_rows, int term_cols);
  // The terminal's contents are unknown (resumed, resized): the next frame draws everything.
  void invalidate() { shown_.reset(); }

  static std::string too_small_message(int term_rows, int term_cols);

 private:
  std::optional<TextScreen> shown_;
  int rows_ = 0;
  int cols_ = 0;
};

// The SGR sequence for a PC attribute in a colour or the monochrome mode.
std::string sgr(uint8_t attr, bool mono);

}  // namespace pc
