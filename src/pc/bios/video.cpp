/*
 * Runs the text screen out of video memory and the BIOS data area, reading the mode, active page
 * and cursors back from there rather than keeping copies. int10() picks a service by AH;
 * set_mode() lays down the state that the others work from. Character services place cells at a
 * page's cursor, and teletype() also advances it and scrolls. A console that follows the text
 * hears of drawn runs, cursor moves and scrolls through listener_, which is null otherwise.
 */
#include "pc/bios/video.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/console.h"

namespace pc {

namespace {
constexpr uint16_t kBlank = 0x0720;  // a space, light grey on black
constexpr uint16_t kColourCursor = 0x0607;
constexpr uint16_t kMonoCursor = 0x0B0C;
}  // namespace

Video::Video(Machine& m, Console& console) : m_(m), console_(console) {}

void Video::bind_console() {
  // Until this runs listener_ is null, so the mode set in the Bios constructor reports no cursor
  // move.
  listener_ = console_.follows_text() ? &console_ : nullptr;
}

uint16_t Video::cursor(uint8_t page) const {
  // The mask keeps the read within the eight cursor words: page 9 reads the word of page 1.
  const uint8_t* at = bda() + bda::kCursorPos + 2 * (page & 7);
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

bool Video::set_mode(uint8_t al) {
  const uint8_t mode = al & 0x7F;
  // Bit 7 asks to keep the screen: AL 0x83 sets mode 3 without clearing.
  const bool keep = (al & 0x80) != 0;
  if (mode != 2 && mode != 3 && mode != 7) return false;
  if (mode == 7 && colour_only_) return false;
  // Told before anything is written, while memory still holds the old mode and its text.
  console_.mode_setting();
  Memory& mem = m_.mem();
  const bool mono = mode == 7;
  mem.write8(bda::kSeg, bda::kVideoMode, mode);
  mem.write16(bda::kSeg, bda::kColumns, kColumns);
  mem.write16(bda::kSeg, bda::kPageSize, kPageBytes);
  mem.write16(bda::kSeg, bda::kPageOffset, 0);
  for (uint16_t p = 0; p < 8; ++p) mem.write16(bda::kSeg, bda::kCursorPos + 2 * p, 0);
  mem.write16(bda::kSeg, bda::kCursorShape, mono ? kMonoCursor : kColourCursor);
  mem.write8(bda::kSeg, bda::kActivePage, 0);
  mem.write16(bda::kSeg, bda::kCrtcPort, mono ? 0x3B4 : 0x3D4);
  mem.write8(bda::kSeg, bda::kModeControl, mode == 2 ? 0x2D : 0x29);
  mem.write8(bda::kSeg, bda::kRowsMinus1, kRows - 1);
  mem.write16(bda::kSeg, bda::kCharHeight, mono ? 14 : 16);
  const uint8_t control = mem.read8(bda::kSeg, bda::kVideoControl);
  mem.write8(bda::kSeg, bda::kVideoControl,
             static_cast<uint8_t>(keep ? control | 0x80 : control & 0x7F));
  if (!keep) {
    const uint16_t seg = mono ? kMonoSeg : kColourSeg;
    // The whole video memory is cleared, not just page 0: 0x4000 bytes cover the four colour
    // pages. Mode 7 uses the first 0x1000 bytes of the same blanks.
    const uint16_t bytes = mono ? kMonoBytes : kColourBytes;
    // One copy of blank cells rather than a write per cell.
    static const auto blanks = [] {
      std::array<uint8_t, kColourBytes> b{};
      for (size_t i = 0; i < b.size(); i += 2) {
        b[i] = kBlank & 0xFF;
        b[i + 1] = kBlank >> 8;
      }
      return b;
    }();
    mem.copy_in(seg, 0, blanks.data(), bytes);
  }
  if (listener_) listener_->cursor_moved(0, 0);
  return true;
}

void Video::tell_drawn(uint8_t row, uint8_t col) {
  listener_->text_drawn(row, col, 1);
}

void Video::tell_cursor(uint8_t row, uint8_t col) {
  listener_->cursor_moved(row, col);
}

void Video::set_page(uint8_t page) {
  if (page >= pages()) return;
  Memory& mem = m_.mem();
  mem.write8(bda::kSeg, bda::kActivePage, page);
  mem.write16(bda::kSeg, bda::kPageOffset, static_cast<uint16_t>(page * kPageBytes));
  // Each page has its own cursor, so a page change also moves the one the listener follows.
  const uint16_t pos = cursor(page);
  if (listener_) listener_->cursor_moved(static_cast<uint8_t>(pos >> 8), static_cast<uint8_t>(pos));
}

void Video::scroll(int lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right) {
  bottom = std::min<uint8_t>(bottom, kRows - 1);
  right = std::min<uint8_t>(right, kColumns - 1);
  if (top > bottom || left > right) return;
  // Announced before the cells move, so the listener can still read the old rows.
  if (listener_) listener_->scrolling(top, bottom);
  const int height = bottom - top + 1;
  // A count of 0, or one as large as the window, blanks it: with 5 rows, 0 and 7 both give n = 5
  // and no row to move.
  const int n = lines == 0 || std::abs(lines) >= height ? height : std::abs(lines);
  const bool up = lines >= 0;
  // A row's cells from left to right lie one after another: each row moves as one span, and
  // rows of the full width as one block.
  const size_t span_bytes = size_t(right - left + 1) * 2;
  // The span runs from the top left cell to the bottom right one: rows 2 to 4, columns 10 to 19
  // need 2 * 80 + 10 = 170 cells.
  uint8_t* const first =
      cells_out(active_page(), top, left, (height - 1) * kColumns + span_bytes / 2);
  const auto at = [&](int row) { return first + (row - top) * kColumns * 2; };
  const int moved = height - n;
  if (span_bytes == kColumns * 2u) {
    // Source and target overlap when fewer than half the rows scroll away, hence memmove.
    if (moved > 0) std::memmove(at(up ? top : top + n), at(up ? top + n : top), moved * span_bytes);
  } else {
    for (int i = 0; i < moved; ++i) {
      // Up starts at the top and down at the bottom, so each row is copied before it is
      // overwritten: rows 0 to 4 down by one move 3 to 4 first, then 2 to 3.
      const int row = up ? top + i : bottom - i;
      std::memmove(at(row), at(up ? row + n : row - n), span_bytes);
    }
  }
  // Blank rows are copies of one made once, itself doubled from its first cell.
  std::array<uint8_t, kColumns * 2> blank;
  blank[0] = ' ';
  blank[1] = attr;
  // The filled part doubles from 2 to 128 bytes, and the last copy is cut to the 32 still missing.
  for (size_t made = 2; made < blank.size(); made *= 2)
    std::memcpy(blank.data() + made, blank.data(), std::min(made, blank.size() - made));
  // The emptied rows are at the bottom after scrolling up and at the top after scrolling down.
  for (int i = moved; i < height; ++i)
    std::memcpy(at(up ? top + i : bottom - i), blank.data(), span_bytes);
}

uint16_t Video::read_cell(uint8_t page) const {
  // Reads of a page that does not exist fall back to the active one, whereas writes to it are
  // dropped.
  if (page >= pages()) page = active_page();
  const uint16_t pos = cursor(page);
  return m_.mem().read16(
      segment(), cell_offset(page, static_cast<uint8_t>(pos >> 8), static_cast<uint8_t>(pos)));
}

void Video::write_run(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count) {
  uint8_t row, col;
  if (count == 0 || !cursor_on_page(page, row, col)) return;
  // Repeats run on into the following cells, but never past the page.
  const uint16_t room = static_cast<uint16_t>((kRows - row) * kColumns - col);
  // At row 24, column 78 the room is (25 - 24) * 80 - 78 = 2 cells.
  count = std::min(count, room);
  uint8_t* cells = cells_out(page, row, col, count);
  for (uint16_t i = 0; i < count; ++i) {
    cells[2 * i] = ch;
    cells[2 * i + 1] = attr;
  }
  // Text on a hidden page is stored without telling the listener.
  if (listener_ && page == active_page()) listener_->text_drawn(row, col, count);
}

void Video::scroll_up_one_at_bottom() {
  // The new line takes the attribute found at the cursor, as the real BIOS does.
  const uint8_t attr = static_cast<uint8_t>(read_cell(active_page()) >> 8);
  scroll(1, attr, 0, 0, kRows - 1, kColumns - 1);
}

void Video::teletype(uint8_t ch) {
  const uint8_t page = active_page();
  const uint16_t pos = cursor(page);
  // A program may have parked the cursor off the screen: row 30 counts as 24, and the clamped
  // place is what gets stored at the end.
  int row = std::min<int>(pos >> 8, kRows - 1);
  int col = std::min<int>(pos & 0xFF, kColumns - 1);
  switch (ch) {
    case kBell:
      console_.bell();
      return;
    case 0x08:
      // Backspace only moves the cursor: it erases nothing and stops at column 0.
      if (col > 0) --col;
      break;
    case 0x0D:
      col = 0;
      break;
    case 0x0A:
      if (row == kRows - 1) {
        scroll_up_one_at_bottom();
      } else {
        ++row;
      }
      break;
    default: {
      // Only the character byte is written, so the cell keeps its attribute.
      cells_out(page, static_cast<uint8_t>(row), static_cast<uint8_t>(col), 1)[0] = ch;
      if (listener_) listener_->text_drawn(static_cast<uint8_t>(row), static_cast<uint8_t>(col), 1);
      if (++col == kColumns) {
        col = 0;
        if (row == kRows - 1) {
          // The scroll takes its attribute from the cell at the cursor, so the cursor goes to
          // column 0 of the last row first.
          set_cursor(page, static_cast<uint8_t>(row), 0);
          scroll_up_one_at_bottom();
        } else {
          ++row;
        }
      }
    }
  }
  set_cursor(page, static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void Video::int10(Regs& r) {
  switch (r.ah()) {
    case 0x00:
      set_mode(r.al());
      break;
    case 0x02:
      set_cursor(r.bh(), r.dh(), r.dl());
      break;
    case 0x03:
      r.dx = cursor(r.bh() < pages() ? r.bh() : active_page());
      r.cx = m_.mem().read16(bda::kSeg, bda::kCursorShape);
      break;
    case 0x05:
      set_page(r.al());
      break;
    case 0x06:
      scroll(r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x07:
      // AL is an unsigned count, and the sign gives scroll() its direction: 3 becomes -3, down
      // three rows.
      scroll(r.al() == 0 ? 0 : -int{r.al()}, r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x08:
      r.ax = read_cell(r.bh());
      break;
    case 0x09:
      write_cells(r.bh(), r.al(), r.bl(), r.cx);
      break;
    case 0x0E:
      teletype(r.al());
      break;
    case 0x0F:
      // The mode comes back with bit 7 set if the last mode set kept the screen, as 0x83 for mode
      // 3.
      r.set_ah(kColumns);
      r.set_al(
          static_cast<uint8_t>(mode() | (m_.mem().read8(bda::kSeg, bda::kVideoControl) & 0x80)));
      r.set_bh(active_page());
      break;
    default:
      break;  // functions this BIOS does not have leave the registers alone
  }
}

}  // namespace pc
