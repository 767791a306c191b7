#include "pc/console/renderer.h"

#include <algorithm>
#include <array>

#include "pc/console/cp437.h"

namespace pc {

namespace {

// The PC's colour order (blue is bit 0) against ANSI's (red is bit 0).
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

std::string move_to(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// A monochrome attribute shows nothing when foreground and background are both black.
bool invisible(uint8_t attr, bool mono) {
  return mono && (attr & 0x77) == 0;
}

}  // namespace

std::string sgr(uint8_t attr, bool mono) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool underline = false;
  if (mono) {
    // The monochrome adapter knows normal, bright, underlined and reverse video.
    const bool bright = (attr & 0x08) != 0;
    if ((attr & 0x77) == 0x70) {
      fg = 0;
      bg = 7;
    } else if ((attr & 0x77) == 0) {
      fg = 0;
      bg = 0;
    } else {
      underline = (attr & 0x77) == 0x01;
      fg = bright ? 15 : 7;
      bg = 0;
    }
  }
  std::string s = "\x1b[0;";
  s += std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]);
  s += ";" + std::to_string(40 + kAnsi[bg]);
  if (underline) s += ";4";
  if (attr & 0x80) s += ";5";
  return s + "m";
}

std::string Renderer::too_small_message(int term_rows, int term_cols) {
  return "vantrel: this terminal is " + std::to_string(term_cols) + "x" +
         std::to_string(term_rows) + "; the PC screen needs 80x25 and is shown clipped";
}

std::string Renderer::frame(const TextScreen& next, int term_rows, int term_cols) {
  if (shown_ && *shown_ == next && term_rows == rows_ && term_cols == cols_) return {};
  std::string out;
  const bool small = term_rows < TextScreen::kRows || term_cols < TextScreen::kColumns;
  if (!shown_ || shown_->mode != next.mode || term_rows != rows_ || term_cols != cols_) {
    shown_.reset();
    rows_ = term_rows;
    cols_ = term_cols;
    out += "\x1b[0m\x1b[2J";
  }
  // The bottom line of a small terminal carries the message instead of the PC's row.
  const int rows = std::min(TextScreen::kRows, small ? term_rows - 1 : term_rows);
  const int cols = std::min(TextScreen::kColumns, term_cols);
  int at_row = -1;
  int at_col = -1;
  std::string attr_sgr;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const Cell& c = next.at(row, col);
      if (shown_ && shown_->at(row, col) == c) continue;
      if (row != at_row || col != at_col) out += move_to(row, col);
      const std::string s = sgr(c.attr, next.mono());
      if (s != attr_sgr) out += s;
      attr_sgr = s;
      cp437::append_utf8(out, invisible(c.attr, next.mono()) ? uint8_t{' '} : c.ch);
      at_row = row;
      // After the last column the terminal's cursor position is not to be trusted.
      at_col = col + 1 < term_cols ? col + 1 : -1;
    }
  }
  if (small && term_rows > 0 && !shown_) {
    const std::string msg = too_small_message(term_rows, term_cols);
    out += move_to(term_rows - 1, 0) + "\x1b[0;7m" +
           msg.substr(0, static_cast<size_t>(std::max(term_cols - 1, 0))) + "\x1b[0m";
  }
  out += "\x1b[0m";
  const bool show = next.cursor_visible && next.cursor_row < rows && next.cursor_col < cols;
  if (show) out += move_to(next.cursor_row, next.cursor_col);
  out += show ? "\x1b[?25h" : "\x1b[?25l";
  shown_ = next;
  return out;
}

}  // namespace pc
