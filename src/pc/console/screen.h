// A snapshot of what the PC shows: the active page of the current text mode and the cursor,
// read from video memory and the BIOS data area.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/memory.h"

namespace pc {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct TextScreen {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  uint8_t mode = 3;
  std::array<Cell, kColumns * kRows> cells{};
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;

  bool mono() const { return mode == 7; }
  const Cell& at(int row, int col) const { return cells[row * kColumns + col]; }
  // A row as UTF-8 from `from_col`, trailing blanks trimmed (but not before `min_end`).
  std::string row_text(int row, int from_col = 0, int min_end = 0) const;
  // The column after the row's last non-blank cell.
  int row_end(int row) const;
  bool operator==(const TextScreen&) const = default;
};

TextScreen read_screen(const Memory& mem);

}  // namespace pc
