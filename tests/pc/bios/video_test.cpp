/*
 * Tests the text modes of INT 10h on the machine's own video memory and BIOS data area. Most tests
 * make a call as a program would, then check three places: the cells in memory, the cursor and
 * page fields in the data area, and the events the console recorded. A cell is a word with the
 * character in the low byte and the attribute in the high byte, so 0x0720 is a blank in attribute
 * 07h. Cursor positions pack the row above the column in the same way.
 */
#include "pc/bios/video.h"

#include "pc/bios/bios_fixture.h"

namespace pc::test {
namespace {

constexpr uint16_t kColour = Video::kColourSeg;
constexpr uint16_t kMono = Video::kMonoSeg;

using VideoTest = BiosTest;

TEST_F(VideoTest, PowersOnInColourTextMode) {
  EXPECT_EQ(bda8(bda::kVideoMode), 3);
  // The last cell of the last of the four colour pages: power-on has to clear them all, not just
  // the page on show.
  EXPECT_EQ(cell(kColour, 3, 24, 79), 0x0720);
  EXPECT_EQ(bda16(bda::kKbHead), bda16(bda::kKbTail));
}

TEST_F(VideoTest, ModeSetKeepsTheDataAreaAndClearsItsMemory) {
  struct Case {
    uint8_t mode;
    uint16_t seg;
    uint16_t bytes;
    uint16_t shape;
    uint16_t crtc;
  };
  for (const Case& c :
       {Case{2, kColour, 0x4000, 0x0607, 0x3D4}, Case{3, kColour, 0x4000, 0x0607, 0x3D4},
        Case{7, kMono, 0x1000, 0x0B0C, 0x3B4}}) {
    SCOPED_TRACE(c.mode);
    // Everything the mode set must reset is spoiled first: the video memory, the cursor of page 1
    // and the active page. Without this, values left from power-on or from the case before would
    // let the checks pass.
    mem.fill(c.seg, 0, 0x55, c.bytes);
    mem.write16(bda::kSeg, bda::kCursorPos + 2, 0x0A0B);
    mem.write8(bda::kSeg, bda::kActivePage, 1);
    call(0x10, c.mode);
    EXPECT_EQ(bda8(bda::kVideoMode), c.mode);
    EXPECT_EQ(bda16(bda::kColumns), 80);
    EXPECT_EQ(bda16(bda::kPageSize), 0x1000);
    EXPECT_EQ(bda16(bda::kPageOffset), 0);
    EXPECT_EQ(bda16(bda::kCursorPos + 2), 0);
    EXPECT_EQ(bda16(bda::kCursorShape), c.shape);
    EXPECT_EQ(bda8(bda::kActivePage), 0);
    EXPECT_EQ(bda16(bda::kCrtcPort), c.crtc);
    EXPECT_EQ(bda8(bda::kRowsMinus1), 24);
    EXPECT_EQ(mem.read16(c.seg, 0), 0x0720);
    // The last word of the adapter's memory shows that the clearing covers every page: 0x4000
    // bytes for four colour pages, 0x1000 for the single monochrome one.
    EXPECT_EQ(mem.read16(c.seg, static_cast<uint16_t>(c.bytes - 2)), 0x0720);
    const Regs r = call(0x10, 0x0F00);
    EXPECT_EQ(r.ah(), 80);
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.bh(), 0);
  }
}

TEST_F(VideoTest, ModeSetWithBitSevenKeepsTheScreen) {
  put(kColour, 0, 0, 0, 0x1F41);
  call(0x10, 0x0083);
  EXPECT_EQ(cell(kColour, 0, 0, 0), 0x1F41);
  // The mode reads back with bit 7 still set.
  EXPECT_EQ(call(0x10, 0x0F00).al(), 0x83);
}

TEST_F(VideoTest, OtherModesAreRefusedAndChangeNothing) {
  put(kColour, 0, 5, 5, 0x1F41);
  mem.write16(bda::kSeg, bda::kCursorPos, 0x0505);
  for (const uint8_t mode : {0x00, 0x01, 0x04, 0x06, 0x0D, 0x13, 0x7F}) {
    call(0x10, mode);
    EXPECT_EQ(bda8(bda::kVideoMode), 3) << int{mode};
  }
  EXPECT_EQ(cell(kColour, 0, 5, 5), 0x1F41);
  EXPECT_EQ(bda16(bda::kCursorPos), 0x0505);
  // The empty list shows that a refused mode is turned down before the console is told of a mode
  // set.
  EXPECT_EQ(console.events, std::vector<std::string>{});
}

// The mode set returns no error, so a caller finds out by reading the mode back with AH=0Fh.
TEST_F(VideoTest, ColourOnlyAdapterRefusesModeSevenSoCallersFallBackToTwo) {
  bios.video().set_colour_only(true);
  call(0x10, 0x0007);
  EXPECT_EQ(call(0x10, 0x0F00).al(), 3);
  call(0x10, 0x0002);
  EXPECT_EQ(call(0x10, 0x0F00).al(), 2);
}

// The console gets its chance to read the old screen during mode_setting. Were the clearing done
// first, the snapshot would hold 0x0720 and the old text would be lost to it.
TEST_F(VideoTest, ConsoleHearsOfTheModeSetBeforeTheScreenIsCleared) {
  put(kColour, 0, 0, 0, 0x0741);
  struct Snap : RecordingConsole {
    Memory* mem = nullptr;
    uint16_t seen = 0;
    void mode_setting() override { seen = mem->read16(kColour, 0); }
  } snap;
  snap.mem = &mem;
  Video v(m, snap);
  v.set_mode(3);
  EXPECT_EQ(snap.seen, 0x0741);
  EXPECT_EQ(cell(kColour, 0, 0, 0), 0x0720);
}

TEST_F(VideoTest, CursorIsKeptPerPage) {
  call(0x10, 0x0200, 0x0100, 0, 0x0C22);  // page 1, row 12, column 34
  // The data area holds one cursor word per page, so page 1 is at +2 and page 7 at +14.
  EXPECT_EQ(bda16(bda::kCursorPos + 2), 0x0C22);
  EXPECT_EQ(bda16(bda::kCursorPos), 0);
  Regs r = call(0x10, 0x0300, 0x0100);
  EXPECT_EQ(r.dx, 0x0C22);
  EXPECT_EQ(r.cx, 0x0607);
  call(0x10, 0x0200, 0x0700, 0, 0x0101);  // no page 7 in colour text
  EXPECT_EQ(bda16(bda::kCursorPos + 14), 0);
}

TEST_F(VideoTest, PageSelectMovesTheDisplayStartAndCursor) {
  call(0x10, 0x0200, 0x0200, 0, 0x0304);
  call(0x10, 0x0502);
  EXPECT_EQ(bda8(bda::kActivePage), 2);
  // The display start is the page number times the page size: 2 * 0x1000.
  EXPECT_EQ(bda16(bda::kPageOffset), 0x2000);
  EXPECT_EQ(call(0x10, 0x0F00).bh(), 2);
  call(0x10, 0x0504);  // beyond the four colour pages
  EXPECT_EQ(bda8(bda::kActivePage), 2);
  call(0x10, 0x0007);
  call(0x10, 0x0501);  // monochrome has one page
  EXPECT_EQ(bda8(bda::kActivePage), 0);
}

TEST_F(VideoTest, ScrollMovesOnlyTheWindowAndFillsWithTheAttribute) {
  // Each cell holds its own row and column, so after a scroll its value tells where it came from.
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      put(kColour, 0, row, col, static_cast<uint16_t>(row << 8 | col));
  struct Case {
    uint16_t ax;
    int row, col;
    uint16_t expect;
  };
  // Window rows 2-4, columns 10-20.
  const Case up1[] = {{0x0601, 2, 10, 0x030A}, {0x0601, 3, 20, 0x0414}, {0x0601, 4, 15, 0x1E20},
                      {0x0601, 4, 9, 0x0409},  {0x0601, 4, 21, 0x0415}, {0x0601, 1, 10, 0x010A}};
  // BH is the fill attribute, CX the top left corner and DX the bottom right one.
  call(0x10, up1[0].ax, 0x1E00, 0x020A, 0x0414);
  for (const Case& c : up1)
    EXPECT_EQ(cell(kColour, 0, c.row, c.col), c.expect) << c.row << "," << c.col;
  EXPECT_EQ(console.events.back(), "scroll 2-4");

  call(0x10, 0x0701, 0x7000, 0x020A, 0x0414);  // and back down
  EXPECT_EQ(cell(kColour, 0, 2, 10), 0x7020);
  EXPECT_EQ(cell(kColour, 0, 3, 10), 0x030A);
  EXPECT_EQ(cell(kColour, 0, 4, 10), 0x040A);

  call(0x10, 0x0600, 0x4F00, 0x0000, 0xFFFF);  // 0 lines blanks; corners beyond clamp
  EXPECT_EQ(cell(kColour, 0, 24, 79), 0x4F20);
  EXPECT_EQ(cell(kColour, 1, 0, 0), 0x0720);  // the next page is untouched

  call(0x10, 0x0601, 0x1100, 0x0505, 0x0303);  // corners the wrong way round: nothing
  EXPECT_EQ(cell(kColour, 0, 4, 4), 0x4F20);
}

TEST_F(VideoTest, WriteAndReadCharacterAtCursor) {
  call(0x10, 0x0200, 0, 0, 0x0A05);
  // AL is the character, BL the attribute and CX the count, so columns 5 to 7 are drawn and column
  // 8 is not.
  call(0x10, 0x0941, 0x001F, 3);
  EXPECT_EQ(cell(kColour, 0, 10, 5), 0x1F41);
  EXPECT_EQ(cell(kColour, 0, 10, 7), 0x1F41);
  EXPECT_EQ(cell(kColour, 0, 10, 8), 0x0720);
  EXPECT_EQ(bda16(bda::kCursorPos), 0x0A05);  // the cursor stays
  EXPECT_EQ(call(0x10, 0x0800).ax, 0x1F41);
  EXPECT_EQ(console.events.back(), "text 10,5 x3");

  call(0x10, 0x0907, 0x0007, 1);  // control codes are drawn, not obeyed
  EXPECT_EQ(cell(kColour, 0, 10, 5), 0x0707);
  EXPECT_EQ(console.events.back(), "text 10,5 x1");
}

TEST_F(VideoTest, RepeatedCharacterRunsOnButStopsAtTheEndOfThePage) {
  call(0x10, 0x0200, 0, 0, 0x004F);
  call(0x10, 0x0958, 0x0007, 2);
  EXPECT_EQ(cell(kColour, 0, 0, 79), 0x0758);
  EXPECT_EQ(cell(kColour, 0, 1, 0), 0x0758);
  // From the last cell of the page only one of the 0xFFFF characters has room. The next check
  // looks at the spare bytes between the 4000 of the text and the 0x1000 of the page, where a
  // count that ran on would show first.
  call(0x10, 0x0200, 0, 0, 0x184F);
  call(0x10, 0x095A, 0x0007, 0xFFFF);
  EXPECT_EQ(cell(kColour, 0, 24, 79), 0x075A);
  EXPECT_EQ(mem.read16(kColour, 4000), 0x0720);  // page 0 ends at 4000 bytes
  EXPECT_EQ(cell(kColour, 1, 0, 0), 0x0720);
}

TEST_F(VideoTest, TeletypeControlCodesWrapAndScroll) {
  put(kColour, 0, 0, 0, 0x1E20);
  // C overwrites A after the CR. The three backspaces take the cursor from column 1 to 0 and leave
  // it there, then D overwrites C and moves the cursor to column 1.
  for (const char c : std::string("AB\rC\b\b\bD")) call(0x10, static_cast<uint16_t>(0x0E00 | c));
  EXPECT_EQ(cell(kColour, 0, 0, 0), 0x1E44);  // attribute kept; BS stops at column 0
  EXPECT_EQ(cell(kColour, 0, 0, 1), 0x0742);
  EXPECT_EQ(bda16(bda::kCursorPos), 0x0001);

  call(0x10, 0x0200, 0, 0, 0x184F);
  put(kColour, 0, 24, 0, 0x3000);  // the attribute the new line takes
  put(kColour, 0, 1, 0, 0x0731);
  // Z is drawn in the bottom right corner, then the cursor wraps and the page scrolls at once: Z
  // ends on row 23 and the 1 from row 1 on row 0.
  call(0x10, 0x0E5A);
  EXPECT_EQ(cell(kColour, 0, 23, 79), 0x075A);
  EXPECT_EQ(cell(kColour, 0, 0, 0), 0x0731);
  EXPECT_EQ(cell(kColour, 0, 24, 0), 0x3020);
  EXPECT_EQ(bda16(bda::kCursorPos), 0x1800);

  call(0x10, 0x0E0A);  // LF on the bottom row scrolls again
  EXPECT_EQ(cell(kColour, 0, 22, 79), 0x075A);
  EXPECT_EQ(bda16(bda::kCursorPos), 0x1800);
}

TEST_F(VideoTest, TeletypeBellRingsWithoutDrawing) {
  call(0x10, 0x0E07);
  EXPECT_EQ(console.events, std::vector<std::string>{"bell"});
  EXPECT_EQ(cell(kColour, 0, 0, 0), 0x0720);
  EXPECT_EQ(bda16(bda::kCursorPos), 0);
}

TEST_F(VideoTest, TeletypeDrawsOnTheActivePage) {
  call(0x10, 0x0501);
  // BH is 0 here, yet the character lands on page 1: teletype output goes by the active page, not
  // by BH.
  call(0x10, 0x0E41);
  EXPECT_EQ(cell(kColour, 1, 0, 0), 0x0741);
  EXPECT_EQ(cell(kColour, 0, 0, 0), 0x0720);
  EXPECT_EQ(bda16(bda::kCursorPos + 2), 0x0001);
}

TEST_F(VideoTest, DrawingOnAHiddenPageIsNotReported) {
  // BH names page 1 while page 0 is on show: the cell is written, but no text event may follow.
  call(0x10, 0x0941, 0x0107, 1);
  EXPECT_EQ(cell(kColour, 1, 0, 0), 0x0741);
  EXPECT_EQ(console.events, std::vector<std::string>{});
}

// The calls of every character shown tell a console of the cells and the cursor only while it
// follows the text, and only for the page on show; the screen is drawn the same either way.
TEST(VideoListenerTest, OnlyAConsoleThatFollowsTheTextHearsOfCellsAndCursorMoves) {
  struct Listening : RecordingConsole {
    bool follows = true;
    bool follows_text() const override { return follows; }
    void cursor_moved(uint8_t row, uint8_t col) override {
      events.push_back("cursor " + std::to_string(row) + "," + std::to_string(col));
    }
  };
  for (const bool follows : {true, false}) {
    Machine m{std::make_unique<VirtualClock>()};
    Listening console;
    console.follows = follows;
    Bios bios(m, console);
    // Only the calls below are to be compared, not what setting up the BIOS reported.
    console.events.clear();
    const auto video = [&](uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
      Regs r;
      r.ax = ax;
      r.bx = bx;
      r.cx = cx;
      r.dx = dx;
      m.int86(0x10, r);
    };
    video(0x0200, 0x0000, 0, 0x0305);  // page 0 on show
    video(0x0941, 0x001E, 1, 0);
    video(0x0942, 0x001E, 3, 0);
    video(0x0200, 0x0100, 0, 0x0406);  // page 1, hidden
    video(0x0943, 0x0107, 1, 0);
    // Row 25, column 80 is one beyond the last row and column. The position is stored and reported
    // as given, but the character written next changes no cell and gives no text event.
    video(0x0200, 0x0000, 0, 0x1950);  // off the screen: kept, and nothing drawn there
    video(0x0944, 0x0007, 1, 0);
    EXPECT_EQ(m.mem().read16(kColour, (3 * 80 + 5) * 2), 0x1E42) << follows;
    EXPECT_EQ(m.mem().read16(kColour, (3 * 80 + 7) * 2), 0x1E42) << follows;
    EXPECT_EQ(m.mem().read16(kColour, 0x1000 + (4 * 80 + 6) * 2), 0x0743) << follows;
    EXPECT_EQ(m.mem().read16(bda::kSeg, bda::kCursorPos), 0x1950) << follows;
    // The move and the drawing on page 1 are missing here, though the memory checks above find its
    // character in place.
    const std::vector<std::string> heard = {"cursor 3,5", "text 3,5 x1", "text 3,5 x3",
                                            "cursor 25,80"};
    EXPECT_EQ(console.events, follows ? heard : std::vector<std::string>{}) << follows;
  }
}

TEST_F(VideoTest, MonochromeModeUsesItsOwnMemory) {
  call(0x10, 0x0007);
  call(0x10, 0x0E41);
  EXPECT_EQ(mem.read16(kMono, 0), 0x0741);
  EXPECT_EQ(mem.read16(kColour, 0), 0x0720);
}

// Programs probe for newer adapters by calling such functions and looking for a changed register,
// so an unsupported call must return them all as they were.
TEST_F(VideoTest, UnknownFunctionsLeaveTheRegisters) {
  const Regs r = call(0x10, 0x1A00, 0x1234, 0x5678, 0x9ABC);
  EXPECT_EQ(r.ax, 0x1A00);
  EXPECT_EQ(r.bx, 0x1234);
  EXPECT_EQ(r.cx, 0x5678);
  EXPECT_EQ(r.dx, 0x9ABC);
}

}  // namespace
}  // namespace pc::test
