// The renderer's output fed into libvterm, a terminal emulator, and the cells compared.
#include "pc/console/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>

#include "pc/console/cp437.h"

namespace pc {
namespace {

// A terminal of a chosen size that takes the renderer's bytes. It has to stay where it was
// constructed, because libvterm keeps its address for the callback.
struct Vt {
  VTerm* vt;
  VTermScreen* screen;
  bool cursor_visible = true;

  Vt(int rows, int cols) : vt(vterm_new(rows, cols)) {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    // Without this, libvterm's screen layer refuses a switch to the alternate screen.
    vterm_screen_enable_altscreen(screen, 1);
    // The table is static because libvterm keeps a pointer to it after the constructor has
    // returned. Cursor visibility is noted here as it changes, while the position is read from the
    // state when asked for.
    static const VTermScreenCallbacks callbacks = {
        .settermprop = [](VTermProp prop, VTermValue* val, void* user) {
          if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<Vt*>(user)->cursor_visible = val->boolean;
          return 1;
        }};
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Vt() { vterm_free(vt); }
  void feed(const std::string& s) { vterm_input_write(vt, s.data(), s.size()); }
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
    return c;
  }
  // A cell that was never written or was erased holds 0 and looks like a blank, so both read as a
  // space. Output that skips or erases blanks thus compares equal to output that writes them.
  char32_t ch(int row, int col) const {
    const char32_t c = cell(row, col).chars[0];
    return c == 0 ? U' ' : c;
  }
  VTermPos cursor() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &p);
    return p;
  }
};

// An RGB colour gives -1, which no expected value equals, so the tests insist on palette colours.
int index_of(const VTermColor& c) {
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
}

// Neighbours in a row differ, and as 80 % 26 is 2, each row starts two letters after the one
// above: A, then C. Text that is off by one column or one row cannot compare equal.
TextScreen pattern(uint8_t mode = 3) {
  TextScreen s;
  s.mode = mode;
  for (int i = 0; i < TextScreen::kRows * TextScreen::kColumns; ++i)
    s.cells[i] = Cell{static_cast<uint8_t>('A' + i % 26), 0x07};
  return s;
}

// Compares glyphs, not colours, in the top left part of the given size, which lets a clipped
// screen be checked too.
void expect_cells(const Vt& vt, const TextScreen& s, int rows, int cols) {
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      ASSERT_EQ(vt.ch(row, col), cp437::glyph(s.at(row, col).ch)) << row << "," << col;
}

// The low four bits are the foreground, the next three the background and the top bit is blink.
// For 0x1F, foreground 15 is bright grey, 7 + 8 = 15, and background 1 is blue, 4. For 0x8C,
// foreground 12 is bright red, 1 + 8 = 9, and it blinks.
TEST(RendererTest, ColoursAndBlinkOfEveryKind) {
  struct Case {
    uint8_t attr;
    int fg, bg;
    bool blink;
  };
  // PC colours map to ANSI as blue 4, green 2, cyan 6, red 1, magenta 5, brown 3, grey 7.
  const Case cases[] = {{0x07, 7, 0, false}, {0x1F, 15, 4, false}, {0x4E, 11, 1, false},
                        {0x70, 0, 7, false}, {0x8C, 9, 0, true},   {0x21, 4, 2, false},
                        {0x63, 6, 3, false}, {0x58, 8, 5, false},  {0xF0, 0, 7, true},
                        {0x3D, 13, 6, false}};
  TextScreen s;
  for (size_t i = 0; i < std::size(cases); ++i) s.cells[i] = Cell{'x', cases[i].attr};
  Vt vt(25, 80);
  Renderer r;
  vt.feed(r.frame(s, 25, 80));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(int{cases[i].attr});
    const VTermScreenCell c = vt.cell(0, static_cast<int>(i));
    EXPECT_EQ(c.chars[0], U'x');
    EXPECT_EQ(index_of(c.fg), cases[i].fg);
    EXPECT_EQ(index_of(c.bg), cases[i].bg);
    EXPECT_EQ(c.attrs.blink != 0, cases[i].blink);
  }
}

// In mode 7 the attribute is no pair of colours: foreground 1 underlines, bit 3 brightens, 0x70 is
// reverse, and 0x00 and 0x88 hide the character, which must reach the terminal as a blank.
TEST(RendererTest, MonochromeAttributes) {
  struct Case {
    uint8_t attr;
    uint8_t ch;
    int fg, bg;
    int underline;
    char32_t shown;
  };
  const Case cases[] = {{0x07, 'n', 7, 0, 0, U'n'},  {0x0F, 'b', 15, 0, 0, U'b'},
                        {0x70, 'r', 0, 7, 0, U'r'},  {0x01, 'u', 7, 0, 1, U'u'},
                        {0x09, 'U', 15, 0, 1, U'U'}, {0x00, 'h', 0, 0, 0, U' '},
                        {0x88, 'h', 0, 0, 0, U' '}};
  TextScreen s;
  s.mode = 7;
  for (size_t i = 0; i < std::size(cases); ++i) s.cells[i] = Cell{cases[i].ch, cases[i].attr};
  Vt vt(25, 80);
  Renderer r;
  vt.feed(r.frame(s, 25, 80));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(int{cases[i].attr});
    const VTermScreenCell c = vt.cell(0, static_cast<int>(i));
    EXPECT_EQ(vt.ch(0, static_cast<int>(i)), cases[i].shown);
    EXPECT_EQ(index_of(c.fg), cases[i].fg);
    EXPECT_EQ(index_of(c.bg), cases[i].bg);
    EXPECT_EQ(static_cast<int>(c.attrs.underline), cases[i].underline);
  }
}

// Codes below 0x20 have glyphs as well and must not go out as raw control codes, since a 0x0A
// would move the cursor. The set fills rows 0 to 3; code 176 lands in row 2, column 16.
TEST(RendererTest, GlyphsOfTheWholeCharacterSet) {
  TextScreen s;
  for (int i = 0; i < 256; ++i) s.cells[i] = Cell{static_cast<uint8_t>(i), 0x07};
  Vt vt(25, 80);
  Renderer r;
  vt.feed(r.frame(s, 25, 80));
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(vt.ch(i / 80, i % 80), i == 0 ? U' ' : cp437::glyph(static_cast<uint8_t>(i))) << i;
}

// The bottom right cell is the delicate one: text that wraps beyond it would scroll every row up,
// and the pattern would show that.
TEST(RendererTest, FullScreenFitsWithoutScrollingTheTerminal) {
  const TextScreen s = pattern();
  Vt vt(25, 80);
  Renderer r;
  vt.feed(r.frame(s, 25, 80));
  expect_cells(vt, s, 25, 80);
}

TEST(RendererTest, LaterFramesSendOnlyWhatChanged) {
  TextScreen s = pattern();
  Vt vt(25, 80);
  Renderer r;
  const std::string first = r.frame(s, 25, 80);
  vt.feed(first);
  // An unchanged screen costs no bytes at all, not even a cursor move.
  EXPECT_EQ(r.frame(s, 25, 80), "");
  s.cells[10 * 80 + 40] = Cell{'#', 0x1E};
  s.cells[24 * 80 + 79] = Cell{'$', 0x07};
  s.cursor_row = 10;
  s.cursor_col = 41;
  const std::string second = r.frame(s, 25, 80);
  // Two cells and a cursor move fit in 100 bytes; sending all 2000 cells again could not.
  EXPECT_LT(second.size(), 100u);
  vt.feed(second);
  expect_cells(vt, s, 25, 80);
  EXPECT_EQ(index_of(vt.cell(10, 40).bg), 4);
  EXPECT_EQ(vt.cursor().row, 10);
  EXPECT_EQ(vt.cursor().col, 41);
}

TEST(RendererTest, CursorFollowsAndHides) {
  TextScreen s = pattern();
  s.cursor_row = 5;
  s.cursor_col = 7;
  Vt vt(25, 80);
  Renderer r;
  vt.feed(r.frame(s, 25, 80));
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_EQ(vt.cursor().row, 5);
  EXPECT_EQ(vt.cursor().col, 7);
  // No cell changes here, yet the frame must still carry the hidden cursor.
  s.cursor_visible = false;
  vt.feed(r.frame(s, 25, 80));
  EXPECT_FALSE(vt.cursor_visible);
}

TEST(RendererTest, ModeChangeRedrawsEverything) {
  TextScreen s = pattern();
  Vt vt(25, 80);
  Renderer r;
  vt.feed(r.frame(s, 25, 80));
  // Apart from cell 0 the cells equal those already drawn, but the same attribute can look
  // different in mode 7: 0x01 is blue in mode 3 and underlined here.
  TextScreen mono = pattern(7);
  mono.cells[0] = Cell{'Z', 0x70};
  vt.feed(r.frame(mono, 25, 80));
  expect_cells(vt, mono, 25, 80);
  EXPECT_EQ(index_of(vt.cell(0, 0).bg), 7);
}

TEST(RendererTest, SmallTerminalIsClippedWithAMessage) {
  const TextScreen s = pattern();
  Vt vt(20, 60);
  Renderer r;
  vt.feed(r.frame(s, 20, 60));
  // The message takes the bottom row, which leaves 19 of the 20 rows for the PC's text.
  expect_cells(vt, s, 19, 60);
  std::string bottom;
  for (int col = 0; col < 59; ++col) cp437::append_utf8(bottom, vt.ch(19, col));
  EXPECT_EQ(bottom, Renderer::too_small_message(20, 60).substr(0, 59));

  // Grown to full size: everything is drawn again.
  Vt big(25, 80);
  // The new terminal is blank while the renderer last drew 20 by 60, so any cell it took as
  // already shown would be missing.
  big.feed(r.frame(s, 25, 80));
  expect_cells(big, s, 25, 80);
}

TEST(RendererTest, InvalidateRedrawsAfterTheTerminalWasLost) {
  const TextScreen s = pattern();
  Renderer r;
  // This frame reaches no terminal. Without the invalidate, the next one would be empty, as the
  // screen has not changed, and the blank terminal would fail the comparison.
  r.frame(s, 25, 80);
  r.invalidate();
  Vt vt(25, 80);
  vt.feed(r.frame(s, 25, 80));
  expect_cells(vt, s, 25, 80);
}

}  // namespace
}  // namespace pc
