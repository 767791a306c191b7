/*
 * Turns video memory into a TextScreen and its rows into UTF-8. read_screen copies the cells and
 * the cursor, so later changes to the PC's memory do not reach the snapshot; row_end and row_text
 * work on that copy alone and take spaces and zero bytes as blank, whatever their attribute.
 */
#include "pc/console/screen.h"

#include <algorithm>

#include "pc/bios/bda.h"
#include "pc/bios/video.h"
#include "pc/console/cp437.h"

namespace pc {

namespace {
constexpr uint8_t kCursorOff = 0x20;  // bit 5 of the start line hides the cursor

bool blank(uint8_t ch) {
  return ch == ' ' || ch == 0x00;
}
}  // namespace

int TextScreen::row_end(int row) const {
  int end = kColumns;
  while (end > 0 && blank(at(row, end - 1).ch)) --end;
  return end;
}

std::string TextScreen::row_text(int row, int from_col, int min_end) const {
  // Text ending at column 5 with min_end 8 gives 8, so three blanks are kept; a min_end above 80
  // counts as 80.
  const int end = std::max(row_end(row), std::min(min_end, kColumns));
  std::string out;
  for (int col = from_col; col < end; ++col) cp437::append_utf8(out, at(row, col).ch);
  return out;
}

TextScreen read_screen(const Memory& mem) {
  TextScreen s;
  s.mode = mem.read8(bda::kSeg, bda::kVideoMode);
  const uint16_t seg = s.mono() ? Video::kMonoSeg : Video::kColourSeg;
  const uint16_t size = s.mono() ? Video::kMonoBytes : Video::kColourBytes;
  const uint16_t start = mem.read16(bda::kSeg, bda::kPageOffset);
  for (int i = 0; i < TextScreen::kColumns * TextScreen::kRows; ++i) {
    // The display wraps inside its own memory, as the CRT controller's address counter does.
    const uint16_t off = static_cast<uint16_t>((start + 2 * i) % size);
    // A cell is its character byte, then its attribute: row 1, column 1 is cell 81, 162 bytes past
    // the page start.
    s.cells[i] = Cell{mem.read8(seg, off), mem.read8(seg, static_cast<uint16_t>(off + 1))};
  }
  const uint8_t page = mem.read8(bda::kSeg, bda::kActivePage) & 7;
  const uint16_t pos = mem.read16(bda::kSeg, static_cast<uint16_t>(bda::kCursorPos + 2 * page));
  // The row is the high byte: 0x0A05 means row 10, column 5.
  s.cursor_row = pos >> 8;
  s.cursor_col = pos & 0xFF;
  const uint16_t shape = mem.read16(bda::kSeg, bda::kCursorShape);
  s.cursor_visible = (shape >> 8 & kCursorOff) == 0 && s.cursor_row < TextScreen::kRows &&
                     s.cursor_col < TextScreen::kColumns;
  return s;
}

}  // namespace pc
