#include "resident/display/vdu.h"

#include <random>

#include "resident/zembrin.h"
#include "vdu_fixture.h"

namespace resident {
namespace {

using VduTest = testing::VduFixture;

TEST_F(VduTest, StartStateIsAClearedWholeScreenWithTheCursorHome) {
  put("xyz");
  scr_init(z);
  EXPECT_EQ(screen_row(0), "");
  EXPECT_EQ(attr(0, 0), 0x07);
  EXPECT_EQ(z.vdu.w_topleft, 0x0000);
  EXPECT_EQ(z.vdu.w_botright, 0x184F);
  EXPECT_EQ(hardware_cursor(), 0x0000);
}

TEST_F(VduTest, PrintableBytesShowTheirDisplayCodesAndMoveOn) {
  struct Case {
    int byte, shown;
  };
  for (const Case& c : {Case{'A', 'A'}, Case{0x60, 0x9C}, Case{0x80, 0x8E}, Case{0x88, 0x1B},
                        Case{0xA6, 0xC4}, Case{0xFF, 0xDB}, Case{0x7E, 0x7E}}) {
    put({30, c.byte});
    EXPECT_EQ(ch(0, 0), c.shown) << c.byte;
    EXPECT_EQ(hardware_cursor(), 0x0001) << c.byte;
  }
}

TEST_F(VduTest, TabMovesInsideTheWindowAndClampsOnlyToTheScreen) {
  window(10, 20, 40, 5);
  struct Case {
    int x, y, row, col;
  };
  for (const Case& c : {Case{3, 2, 7, 13}, Case{200, 0, 5, 0}, Case{50, 0, 5, 60},
                        Case{0, 30, 24, 10}, Case{127, 127, 24, 79}}) {
    tab(c.x, c.y);
    EXPECT_EQ(z.vdu.srow, c.row) << c.x << "," << c.y;
    EXPECT_EQ(z.vdu.scol, c.col) << c.x << "," << c.y;
    EXPECT_EQ(hardware_cursor(), (c.row << 8) | c.col);
  }
}

TEST_F(VduTest, ACharacterInTheBottomRightCellWrapsAndScrollsTheWindow) {
  put({17, 129});  // white background for the lines scrolled in
  window(10, 7, 19, 5);
  put("top");
  tab(9, 2);
  put("!");
  EXPECT_EQ(screen_row(5), "");
  EXPECT_EQ(screen_row(6), std::string(19, ' ') + "!");
  EXPECT_EQ(attr(7, 10), 0x77);
  EXPECT_EQ(attr(7, 20), 0x07);  // outside the window nothing moves
  EXPECT_EQ(z.vdu.srow, 7);
  EXPECT_EQ(z.vdu.scol, 10);
}

TEST_F(VduTest, BackspaceAtTheTopLeftScrollsDownAndDeleteTakesTheCharacterAbove) {
  window(10, 7, 19, 5);
  put("abc");
  put({30, 8});
  EXPECT_EQ(screen_row(5), "");
  EXPECT_EQ(screen_row(6), std::string(10, ' ') + "abc");
  EXPECT_EQ(z.vdu.srow, 5);
  EXPECT_EQ(z.vdu.scol, 19);

  tab(9, 0);
  put("z");  // wraps to the row below, left column
  put({127});
  EXPECT_EQ(ch(5, 19), ' ');
  EXPECT_EQ(z.vdu.srow, 5);
  EXPECT_EQ(z.vdu.scol, 19);
}

TEST_F(VduTest, ParametersAreConsumedAndNeverShown) {
  put({23, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'});
  put("j");
  put({19, 'k', 'l', 'm', 'n', 'o', 29, 'p', 'q', 'r', 's'});
  put("t");
  EXPECT_EQ(screen_row(0), "jt");
}

TEST_F(VduTest, ColourSetsForegroundOrBackgroundAndKeepsTheOtherBits) {
  struct Case {
    uint8_t before;
    int p;
    uint8_t after;
  };
  for (const Case& c : {Case{0x07, 0, 0x00}, Case{0x88, 1, 0x8F}, Case{0x07, 129, 0x77},
                        Case{0xF7, 128, 0x87}, Case{0x70, 255, 0x70}}) {
    z.vdu.scr_atts = c.before;
    put({17, c.p});
    EXPECT_EQ(z.vdu.scr_atts, c.after) << c.p;
  }
}

TEST_F(VduTest, AfterVdu27CodesActWithoutBeingCopiedAndOthersAreDropped) {
  put({2});                            // printer on: copies go to the printer queue
  z.devices.lpt_destn = kLptSink + 9;  // a destination that drains nothing
  put({27, 'A'});
  put({27, 10});
  put({27, 17, 1});
  put({27, 6});
  put({27, 20});
  put({10});
  EXPECT_EQ(screen_row(0), "");
  EXPECT_EQ(z.vdu.srow, 2);
  EXPECT_EQ(z.vdu.scr_atts, 0x07);
  EXPECT_EQ(drain(z.devices.lpt_que), "\n");
  EXPECT_EQ(screen_row(1), "");  // no "VDU code 20 ignored." after VDU 27
}

TEST_F(VduTest, Vdu20IsReportedAndVdu21HidesEverythingUntilVdu6) {
  put({20});
  EXPECT_EQ(screen_row(0), "Vantrel: VDU code 20 ignored.");
  put({21});
  put("hidden");
  put({12});
  put({6});
  put("seen");
  EXPECT_EQ(screen_row(0), "Vantrel: VDU code 20 ignored.");
  EXPECT_EQ(screen_row(1), "seen");
}

TEST_F(VduTest, Vdu26RestoresTheWholeScreenWithoutClearing) {
  put("keep");
  window(10, 7, 19, 5);
  put({12, 26});
  EXPECT_EQ(screen_row(0), "keep");
  EXPECT_EQ(z.vdu.w_botright, 0x184F);
  EXPECT_EQ(hardware_cursor(), 0x0000);
}

TEST_F(VduTest, WithTheScreenOffBytesGoRawToTheDevices) {
  put("on screen");
  z.output.op_scrn = 0;
  z.output.op_rs232 = 1;
  put({12, 0x60, 31, 1});
  EXPECT_EQ(screen_row(0), "on screen");
  EXPECT_EQ(drain(z.devices.tx_que), "\x0c\x60\x1f\x01");
}

TEST_F(VduTest, PrinterAndSerialGetDisplayCodesAndCopiedControls) {
  z.output.op_rs232 = 1;
  put({2, 0x60, 13, 10, 7, 31, 0, 0, 1, 'x', 3, 1, 'y'});
  EXPECT_EQ(drain(z.devices.tx_que), "\x9c\r\n\x07");
  EXPECT_EQ(drain(z.devices.lpt_que), "\x9c\r\n\x07x");  // VDU 1 reaches the printer only
}

TEST_F(VduTest, StandardIoModeWritesBytesToStandardOutput) {
  set_stdio(z, 1);
  put({'h', 'i', 0, 12});
  EXPECT_EQ(console->out, std::string("hi\0\x0c", 4));
  EXPECT_EQ(screen_row(0), "");
}

TEST_F(VduTest, TheCopyCursorInvertsTheTextCursorAndWrapsInsideTheWindow) {
  window(10, 7, 19, 5);
  put("ab");
  turn_blob_on(z);
  EXPECT_EQ(attr(5, 12), 0x70);
  scr_left(z);
  scr_left(z);
  scr_left(z);  // from the left column to the right one, a row up: from the top to the bottom
  EXPECT_EQ(z.vdu.copy_row, 7);
  EXPECT_EQ(z.vdu.copy_col, 19);
  EXPECT_EQ(hardware_cursor(), 0x0713);
  scr_down(z);
  EXPECT_EQ(z.vdu.copy_row, 5);
  put("c");  // text goes on at the text cursor; the blob moves with it
  EXPECT_EQ(ch(5, 12), 'c');
  EXPECT_EQ(attr(5, 12), 0x07);
  EXPECT_EQ(attr(5, 13), 0x70);
  EXPECT_EQ(hardware_cursor(), 0x0513);
  blob_off(z);
  EXPECT_EQ(attr(5, 13), 0x07);
  EXPECT_EQ(hardware_cursor(), 0x050D);
}

// Counts the shift-state polls of the page stop, and holds SHIFT once `polls` have been made.
struct ShiftLater {
  pc::Machine& m;
  pc::Keyboard& keyboard;
  int polls;
  int seen = 0;
  pc::FarPtr bios;

  ShiftLater(pc::Pc& pc, int after)
      : m(pc.machine()), keyboard(pc.bios().keyboard()), polls(after) {
    bios = m.vector(0x16);
    const pc::FarPtr hook{0x9000, 0};
    m.attach(hook, [this](pc::Regs& r) {
      if (r.ah() == 0x02 && ++seen == polls) keyboard.press_shift();
      m.call_far(bios, r);
    });
    m.set_vector(0x16, hook);
  }
  ~ShiftLater() { m.set_vector(0x16, bios); }
};

TEST_F(VduTest, PagedModeStopsEveryThreeQuartersOfTheWindowUntilShift) {
  struct Case {
    int bottom;  // window rows 0 to bottom
    int lines;   // line feeds sent
    int stops;   // page stops among them
  };
  for (const Case& c :
       {Case{24, 17, 0}, Case{24, 18, 1}, Case{24, 37, 2}, Case{2, 4, 4}, Case{0, 3, 3}}) {
    scr_init(z);
    window(0, c.bottom, 79, 0);
    put({14});
    ShiftLater shift(pc, 3);  // each stop waits for three polls, released by the third
    for (int i = 0; i < c.lines; ++i) {
      put({10});
      if (shift.seen == shift.polls) shift.polls += 3;
    }
    EXPECT_EQ(shift.seen, 3 * c.stops) << c.bottom << " " << c.lines;
  }
}

TEST_F(VduTest, WrapsCountTowardsThePageAndVdu15EndsPaging) {
  put({14});
  ShiftLater shift(pc, 1);
  put(std::string(17 * 80, 'x'));
  EXPECT_EQ(shift.seen, 0);
  put(std::string(80, 'y'));
  EXPECT_EQ(shift.seen, 1);
  put({15});
  for (int i = 0; i < 40; ++i) put({10});
  EXPECT_EQ(shift.seen, 1);
}

// A byte stream of anything at all keeps the cursor on the screen and writes nothing
// outside the text video memory.
TEST_F(VduTest, AnyByteStreamKeepsTheCursorOnTheScreen) {
  pc::Memory& mem = pc.machine().mem();
  const uint16_t seg = pc.bios().video().segment();
  mem.fill(seg, 4000, 0xA5, 96);   // the rest of page 0
  z.devices.lpt_destn = kLptSink;  // VDU 2 in the stream: a printer that always takes bytes
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 20000; ++i) {
    int b = byte(rng);
    if (i % 7 == 0) b = (b % 32);  // plenty of control codes
    scr_putc(z, b);
    ASSERT_GE(z.vdu.srow, 0);
    ASSERT_LE(z.vdu.srow, 24);
    ASSERT_GE(z.vdu.scol, 0);
    ASSERT_LE(z.vdu.scol, 79);
    ASSERT_LE(hardware_cursor() >> 8, 24);
    ASSERT_LE(hardware_cursor() & 0xFF, 79);
    if (z.vdu.vdu_disabled) put({6});
    z.vdu.paged_mode = 0;  // no page stops: nobody holds SHIFT here
  }
  for (uint16_t off = 4000; off < 4096; ++off) ASSERT_EQ(mem.read8(seg, off), 0xA5) << off;
}

}  // namespace
}  // namespace resident
