// The copy cursor belongs to the coprocessor's screen: keys that the device poll takes while
// the DOS screen is live (a client serving the coprocessor without swapping screens, keys
// typed ahead) never draw on the DOS screen or move its cursor.
#include <gtest/gtest.h>

#include <vector>

#include "display_fixture.h"
#include "resident/display/devices.h"
#include "resident/display/screens.h"
#include "resident/display/vdu.h"
#include "resident/oscalls/keyboard.h"
#include "resident/zembrin.h"

namespace resident {
namespace {

struct Typed {
  const char* what;
  uint8_t scan, ch;
};
constexpr Typed kReturn{"Return", 0x1C, 0x0D};
constexpr Typed kEscape{"Escape", 0x01, 0x1B};
constexpr Typed kLeft{"Left", 0x4B, 0x00};
constexpr Typed kCopy{"COPY", 0x52, 0x00};

struct CopyCursorTest : testing::DisplayFixture {
  pc::Video& video() { return pc.bios().video(); }
  pc::Memory& mem() { return pc.machine().mem(); }

  void SetUp() override {
    DisplayFixture::SetUp();
    set_def_keys(z);
    video().set_mode(3);
    mem().write_string(0xB800, 0x0000, "C:\\>NIREP");
    video().set_cursor(0, 12, 34);
    ASSERT_EQ(init_display(z), 0);
    ASSERT_EQ(swap_in_arm_screen(z), 0);
    for (const char c : std::string_view("*CAT\r\n>")) scr_putc(z, static_cast<uint8_t>(c));
  }
  // The device poll takes one typed key, as the serve loop's does.
  void poll(const Typed& k) {
    ASSERT_TRUE(pc.bios().keyboard().push(k.scan, k.ch));
    io_check(z);
  }
  std::vector<uint8_t> dos_screen() {
    std::vector<uint8_t> cells(0x4000);
    mem().copy_out(0xB800, 0, cells.data(), cells.size());
    return cells;
  }
};

TEST_F(CopyCursorTest, KeysTakenWhileTheDosScreenIsLiveLeaveItAlone) {
  for (const bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "copy cursor left on in the coprocessor's world" : "no copy cursor");
    if (editing) poll(kLeft);
    EXPECT_EQ(z.vdu.blob_on, editing ? 1 : 0);
    ASSERT_EQ(swap_out_arm_screen(z), 0);
    const std::vector<uint8_t> before = dos_screen();
    for (const Typed& k : {kLeft, kCopy, kReturn, kEscape}) {
      poll(k);
      EXPECT_EQ(video().cursor(0), 0x0C22) << k.what;
      EXPECT_TRUE(dos_screen() == before) << k.what;
    }
    z.oscalls.esc_flag = 0;
    ASSERT_EQ(swap_in_arm_screen(z), 0);
  }
  // Back in its own world the copy cursor is where it was left, and Return ends it there.
  EXPECT_EQ(z.vdu.blob_on, 1);
  EXPECT_EQ(video().cursor(0), 0x0100);
  poll(kReturn);
  EXPECT_EQ(z.vdu.blob_on, 0);
  EXPECT_EQ(video().cursor(0), 0x0101);
  EXPECT_EQ(mem().read8(video().segment(), (1 * 80 + 1) * 2 + 1), 0x07);
}

}  // namespace
}  // namespace resident
