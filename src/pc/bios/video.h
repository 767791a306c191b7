// INT 10h: the text video services over modes 2, 3 (80x25 colour at B800h, four pages) and 7
// (80x25 monochrome at B000h, one page). All state lives in video memory and the BIOS data
// area, as on the real machine, so programs that peek at 0040:xxxx see what the BIOS keeps.
#pragma once

#include <cstdint>

#include "pc/bios/bda.h"
#include "pc/machine.h"

namespace pc {

class Console;

class Video {
 public:
  static constexpr uint16_t kColourSeg = 0xB800;
  static constexpr uint16_t kMonoSeg = 0xB000;
  static constexpr uint16_t kColourBytes = 0x4000;
  static constexpr uint16_t kMonoBytes = 0x1000;
  static constexpr uint16_t kPageBytes = 0x1000;
  static constexpr uint8_t kColumns = 80;
  static constexpr uint8_t kRows = 25;
  static constexpr uint8_t kBell = 0x07;

  Video(Machine& m, Console& console);

  // Asks the console, once it is attached, whether it follows the text.
  void bind_console();

  // A colour-only adapter refuses mode 7.
  void set_colour_only(bool on) { colour_only_ = on; }

  void int10(Regs& r);

  // The services, as the dispatcher calls them. Moving the cursor and writing one cell, the
  // calls of every character shown, are made in line; a console that follows the text is told
  // out of line, so that they have nothing to save on their way.
  bool set_mode(uint8_t al);
  void set_cursor(uint8_t page, uint8_t row, uint8_t col) {
    if (page >= pages()) return;
    uint8_t* at = bda_out(static_cast<uint16_t>(bda::kCursorPos + 2 * page), 2);
    at[0] = col;
    at[1] = row;
    if (listener_ && page == active_page()) tell_cursor(row, col);
  }
  uint16_t cursor(uint8_t page) const;  // row high, column low
  void set_page(uint8_t page);
  // Scrolls the window up (lines > 0) or down (lines < 0) on the active page; 0 blanks it.
  void scroll(int lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
  uint16_t read_cell(uint8_t page) const;  // attribute high, character low
  void write_cells(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count) {
    if (count != 1) {
      write_run(page, ch, attr, count);
      return;
    }
    uint8_t row, col;
    if (!cursor_on_page(page, row, col)) return;
    uint8_t* cell = cells_out(page, row, col, 1);
    cell[0] = ch;
    cell[1] = attr;
    if (listener_ && page == active_page()) tell_drawn(row, col);
  }
  void teletype(uint8_t ch);

  uint8_t mode() const { return bda()[bda::kVideoMode]; }
  uint8_t active_page() const { return bda()[bda::kActivePage]; }
  uint8_t pages() const { return mode() == 7 ? 1 : 4; }
  uint16_t segment() const { return mode() == 7 ? kMonoSeg : kColourSeg; }

 private:
  // The BIOS data area and video memory, reached directly: both lie whole inside the 1 MiB.
  // Writable spans mark only the pages they cover written.
  const uint8_t* bda() const { return m_.mem().data() + (uint32_t{bda::kSeg} << 4); }
  uint8_t* bda_out(uint16_t off, size_t n) {
    return m_.mem().span((uint32_t{bda::kSeg} << 4) + off, n);
  }
  // `cells` cells of a page from row, col on, which lie on the page.
  uint8_t* cells_out(uint8_t page, uint8_t row, uint8_t col, size_t cells) {
    return m_.mem().span((uint32_t{segment()} << 4) + cell_offset(page, row, col), 2 * cells);
  }
  // The cursor of a page there is, when it stands on the page.
  bool cursor_on_page(uint8_t page, uint8_t& row, uint8_t& col) const {
    if (page >= pages()) return false;
    const uint8_t* pos = bda() + bda::kCursorPos + 2 * page;
    col = pos[0];
    row = pos[1];
    return row < kRows && col < kColumns;
  }
  // The console that follows the text hears of one cell drawn, or of the cursor moved.
  [[gnu::noinline]] void tell_drawn(uint8_t row, uint8_t col);
  [[gnu::noinline]] void tell_cursor(uint8_t row, uint8_t col);
  // Any number of cells but one, from the cursor on.
  [[gnu::noinline]] void write_run(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count);
  static uint16_t cell_offset(uint8_t page, uint8_t row, uint8_t col) {
    return static_cast<uint16_t>(page * kPageBytes + (row * kColumns + col) * 2);
  }
  void scroll_up_one_at_bottom();

  Machine& m_;
  Console& console_;
  Console* listener_ = nullptr;  // the console, when it follows the text
  bool colour_only_ = false;
};

}  // namespace pc
