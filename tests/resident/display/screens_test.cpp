/*
 * Checks the exchange of the DOS screen and the coprocessor's screen in video memory.
 * init_display() must come first, as it sets aside the buffer for the screen that is not showing;
 * swap_in_arm_screen() and swap_out_arm_screen() then have to alternate, with in_arm_world
 * recording which side is live. Contents, video mode, active page and cursor must all survive a
 * round trip, and a swap that fails must leave the live screen as it was.
 */
#include "resident/display/screens.h"

#include "display_fixture.h"
#include "resident/display/vdu.h"
#include "resident/zembrin.h"

namespace resident {
namespace {

struct ScreensTest : testing::DisplayFixture {
  pc::Video& video() { return pc.bios().video(); }
  pc::Memory& mem() { return pc.machine().mem(); }

  // A DOS screen worth keeping: mode 3, page 1 shown, text on two pages, the cursor placed.
  void dos_screen() {
    // The mode is set before anything else because setting a mode clears the screen and goes back
    // to page 0.
    video().set_mode(3);
    mem().write_string(0xB800, 0x0000, "page zero");
    mem().write_string(0xB800, 0x1000, "page one");
    mem().write_string(0xB000, 0x0000, "mono");
    video().set_page(1);
    video().set_cursor(1, 12, 34);
  }
  void expect_dos_screen() {
    EXPECT_EQ(video().mode(), 3);
    EXPECT_EQ(video().active_page(), 1);
    // Row 12 in the high byte and column 34 in the low byte make 0x0C22.
    EXPECT_EQ(video().cursor(1), 0x0C22);
    EXPECT_EQ(mem().read_string(0xB800, 0x0000, 20), "page zero");
    EXPECT_EQ(mem().read_string(0xB800, 0x1000, 20), "page one");
    EXPECT_EQ(mem().read_string(0xB000, 0x0000, 20), "mono");
  }
  // Feeds the driver directly, so text must carry its own carriage returns; the message functions
  // would add them before line feeds.
  void say(const char* text) {
    for (; *text; ++text) scr_putc(z, *text);
  }
};

TEST_F(ScreensTest, EachWorldComesBackAsItWasLeft) {
  dos_screen();
  ASSERT_EQ(init_display(z), 0);
  expect_dos_screen();
  EXPECT_EQ(z.screens.in_arm_world, 0);

  ASSERT_EQ(swap_in_arm_screen(z), 0);
  EXPECT_EQ(video().mode(), 7);
  EXPECT_EQ(video().active_page(), 0);
  EXPECT_EQ(screen_row(0), "");
  say("*CAT\r\n>");
  ASSERT_EQ(swap_out_arm_screen(z), 0);
  expect_dos_screen();

  // The DOS screen is altered between swaps, so the next swap in must save it afresh; putting back
  // the first copy would lose this text and cursor.
  mem().write_string(0xB800, 0x0000, "changed under DOS");
  video().set_cursor(1, 3, 4);
  ASSERT_EQ(swap_in_arm_screen(z), 0);
  EXPECT_EQ(screen_row(0), "*CAT");
  EXPECT_EQ(screen_row(1), ">");
  EXPECT_EQ(video().cursor(0), 0x0101);
  ASSERT_EQ(swap_out_arm_screen(z), 0);
  EXPECT_EQ(mem().read_string(0xB800, 0x0000, 20), "changed under DOS");
  EXPECT_EQ(video().cursor(1), 0x0304);
}

TEST_F(ScreensTest, AColourOnlyDisplayRunsTheCoprocessorInMode2) {
  video().set_colour_only(true);
  ASSERT_EQ(init_display(z), 0);
  ASSERT_EQ(swap_in_arm_screen(z), 0);
  EXPECT_EQ(video().mode(), 2);
}

TEST_F(ScreensTest, SwapsInTheWrongDirectionAreRefused) {
  ASSERT_EQ(init_display(z), 0);
  // Set only after init_display(), so that both refusals can be read from standard error instead
  // of landing on the screen.
  z.core.using_stdio = 1;
  EXPECT_EQ(swap_out_arm_screen(z), -1);
  ASSERT_EQ(swap_in_arm_screen(z), 0);
  EXPECT_EQ(swap_in_arm_screen(z), -1);
  EXPECT_EQ(console->err,
            "Vantrel: swap_out_arm_screen:    Already out of arm world\n"
            "Vantrel: swap_in_arm_screen:    Already in arm world\n");
}

TEST_F(ScreensTest, AShortHeapLeavesTheDosScreenLiveWithItsMessage) {
  struct Case {
    uint16_t leave;  // bytes left free in the heap
    const char* message;
  };
  // 0x3000 bytes are too few for the CGA buffer. 0x4800 are enough for that one but not for the MA
  // buffer as well, so the second case also shows that the first buffer is given back on failure.
  for (const Case& c :
       {Case{0x3000, "Vantrel: Insufficient memory to create temporary CGA buffer.\n"},
        Case{0x4800, "Vantrel: Insufficient memory to create temporary MA buffer.\n"}}) {
    // Sets the heap up anew, so that the blocks of the previous case do not count against this
    // one.
    SetUp();
    dos_screen();
    ASSERT_EQ(init_display(z), 0);
    // Use up the heap down to what the case leaves.
    uint16_t big = 0;
    // Tries sizes downwards until one fits, which finds the largest free block, then takes that
    // block less the amount to leave. If 0x9000 were the first to fit and 0x3000 should stay free,
    // 0x6000 would be taken. Stopping at 2 keeps the unsigned n from wrapping round.
    for (uint16_t n = 0xA000; n >= 2 && big == 0; n = static_cast<uint16_t>(n - 2))
      if (uint16_t p = m_malloc(z, n); p != 0) {
        m_free(z, p);
        big = m_malloc(z, static_cast<uint16_t>(n - c.leave));
      }
    ASSERT_NE(big, 0);
    z.core.using_stdio = 1;
    console->err.clear();
    EXPECT_EQ(swap_in_arm_screen(z), -1);
    EXPECT_EQ(console->err, c.message);
    EXPECT_EQ(z.screens.in_arm_world, 0);
    expect_dos_screen();
    EXPECT_EQ(heap_check(z), 0);
    m_free(z, big);
    EXPECT_EQ(swap_in_arm_screen(z), 0);  // with the room back, and nothing lost on the way
  }
}

TEST_F(ScreensTest, NoRoomForTheSavedScreenFailsInitialisation) {
  // When not even 0x1000 bytes can be had, the 0x5000 for the saved screen cannot be either.
  while (m_malloc(z, 0x1000) != 0) {
  }
  z.core.using_stdio = 1;
  EXPECT_EQ(init_display(z), -1);
  EXPECT_EQ(console->err, "Vantrel: Unable to allocate 0x5000 bytes for main screen buffer.\n");
  EXPECT_EQ(swap_in_arm_screen(z), -1);  // nothing saved to swap with
}

TEST_F(ScreensTest, VideoMemoryOutsideTheTwoTextAreasIsLeftAlone) {
  mem().write_string(0xA000, 0x0000, "graphics");
  // Segment 0xB100 begins right after the 0x1000 bytes at 0xB000, so a copy running even one byte
  // too far would touch this text.
  mem().write_string(0xB100, 0x0000, "past mono");
  ASSERT_EQ(init_display(z), 0);
  mem().write_string(0xA000, 0x0000, "drawn meanwhile");
  ASSERT_EQ(swap_in_arm_screen(z), 0);
  ASSERT_EQ(swap_out_arm_screen(z), 0);
  EXPECT_EQ(mem().read_string(0xA000, 0x0000, 20), "drawn meanwhile");
  EXPECT_EQ(mem().read_string(0xB100, 0x0000, 20), "past mono");
}

}  // namespace
}  // namespace resident
