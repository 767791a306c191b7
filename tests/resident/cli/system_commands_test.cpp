/*
 * Covers the commands that act on the resident itself: screen output, video mode, debugging flags,
 * exit and OSBYTE calls. Each test sends a line through cli() and then looks at the console text
 * and at the field in z or the BIOS mode the command should have changed. Bad arguments give
 * kErrSyntax and the syntax line, but a request that is well formed and cannot be carried out is
 * reported in other ways, which differ between MODE and FX.
 */
#include <string>

#include "resident/cli/cli_fixture.h"
#include "resident/display/bios_primitives.h"

namespace resident {
namespace {

using SystemCommandsTest = testing::CliFixture;

// Built by count, because a string made from a literal would end at the first zero.
const std::string kZeros(8, '\0');

TEST_F(SystemCommandsTest, VduSendsEachCodeThenEightZerosAndStopsAtTheFirstBadWord) {
  struct Case {
    const char* line;
    int result;
    std::string out;
  };
  const std::string syntax = "SYNTAX: VDU commandno [p1] .. [pN]\n";
  for (const Case& c : {
           // Codes are sent as they are read, so 65 300 66 has already put out A when 300, too
           // large for a byte, stops the list and 66 is never reached. The eight zeros follow even
           // then, and also when the first word is bad. Quotes must hold a single character with
           // nothing after them.
           Case{"VDU 7", 0, "\x07" + kZeros},
           Case{"VDU \"A\" 66", 0, "AB" + kZeros},
           Case{"VDU 0 255", 0, std::string(1, '\0') + "\xFF" + kZeros},
           Case{"VDU 65 300 66", kErrSyntax, "A" + kZeros + syntax},
           Case{"VDU 65 -1", kErrSyntax, "A" + kZeros + syntax},
           Case{"VDU 7x", kErrSyntax, kZeros + syntax},
           Case{"VDU \"AB\"", kErrSyntax, kZeros + syntax},
           Case{"VDU \"A\"x", kErrSyntax, kZeros + syntax},
       }) {
    EXPECT_EQ(cli(c.line), c.result) << c.line;
    EXPECT_EQ(console->out, c.out) << c.line;
    EXPECT_EQ(console->err, c.result ? "Vantrel: VDU: Illegal vdu code(s) in list.\n" : "")
        << c.line;
  }
}

TEST_F(SystemCommandsTest, ModeShowsSetsAndRefuses) {
  uint16_t mode = 0, page = 0;
  // The starting mode is read from the BIOS rather than assumed.
  get_mode_page(z, mode, page);
  EXPECT_EQ(cli("MODE"), 0);
  EXPECT_EQ(console->out, "MODE: Current DOS video mode " + std::to_string(mode) + " (page 0)\n");

  EXPECT_EQ(cli("MODE 7"), 0);
  EXPECT_EQ(console->err, "");
  get_mode_page(z, mode, page);
  EXPECT_EQ(mode, 7);

  // The command succeeds although the mode was refused: the number is legal, so the failure shows
  // only in the message.
  EXPECT_EQ(cli("MODE 99"), 0);
  EXPECT_EQ(console->err, "Vantrel: MODE: Unable to change to DOS video mode 99 (in mode 7)\n");

  // 259 is over the limit of a byte; cut down to one it would pass for mode 3.
  for (const char* bad : {"x", "259", "-1"}) {
    EXPECT_EQ(cli(std::string("MODE ") + bad), kErrSyntax) << bad;
    EXPECT_EQ(console->err, "Vantrel: MODE: Illegal DOS video mode (" + std::string(bad) + ")\n");
    EXPECT_EQ(console->out, "SYNTAX: MODE <screen mode>\n");
  }
  // None of the refused values may have touched the mode.
  get_mode_page(z, mode, page);
  EXPECT_EQ(mode, 7);
}

TEST_F(SystemCommandsTest, MonitorSwitchesTheNamedFlagsAndShowsBoth) {
  struct Case {
    const char* line;
    // Both flags are set before the line runs, so a case can show that one of them was left alone.
    uint16_t r2_before, armint_before;
    int result;
    uint16_t r2, armint;
    // Whether the syntax line comes before the state; the state itself is printed in every case,
    // errors included.
    bool syntax;
  };
  for (const Case& c : {
           // ON or OFF without a name applies to both flags, and several names may come before it.
           // MONITOR and MONITOR ALL change nothing and succeed with the syntax line, whereas
           // MONITOR R2 without ON or OFF is an error.
           Case{"MONITOR", 1, 0, 0, 1, 0, true},
           Case{"MONITOR ALL", 0, 1, 0, 0, 1, true},
           Case{"monitor r2 on", 0, 0, 0, 1, 0, false},
           Case{"MONITOR OFF", 1, 1, 0, 0, 0, false},
           Case{"MONITOR R2", 1, 0, kErrSyntax, 1, 0, true},
           Case{"MONITOR R2 ARMINT ON", 0, 0, 0, 1, 1, false},
           Case{"MONITOR ARMINT off", 1, 1, 0, 1, 0, false},
           Case{"MONITOR ALL ON", 0, 0, 0, 1, 1, false},
           Case{"MONITOR MAYBE", 0, 0, kErrSyntax, 0, 0, true},
       }) {
    z.core.r2_monitor_debug_flag = c.r2_before;
    z.core.armint_debug_flag = c.armint_before;
    EXPECT_EQ(cli(c.line), c.result) << c.line;
    EXPECT_EQ(z.core.r2_monitor_debug_flag, c.r2) << c.line;
    EXPECT_EQ(z.core.armint_debug_flag, c.armint) << c.line;
    const std::string state = std::string("r2      debugging ") + (c.r2 ? "ON" : "OFF") +
                              "\narmint  debugging " + (c.armint ? "ON" : "OFF") + "\n";
    EXPECT_EQ(console->out,
              (c.syntax ? "SYNTAX: MONITOR [ALL | R2 | ARMINT] [ON | OFF]\n" : "") + state)
        << c.line;
  }
}

TEST_F(SystemCommandsTest, ExitAndStandardIoSwitches) {
  EXPECT_EQ(cli("EXIT"), 0);
  // EXIT only raises a flag, so the resident goes on answering and the lines below still run.
  EXPECT_EQ(z.core.exittodos, 1);
  EXPECT_EQ(peer.written(2), std::vector<uint8_t>{0x00});
  // Off comes first because the fixture starts with standard I/O on, so each line really changes
  // the flag.
  EXPECT_EQ(cli("STDIOOFF"), 0);
  EXPECT_EQ(z.core.using_stdio, 0);
  EXPECT_EQ(cli("STDIOON"), 0);
  EXPECT_EQ(z.core.using_stdio, 1);
}

TEST_F(SystemCommandsTest, ClsClearsTheWindowAndHomesTheCursor) {
  // The fixture turns standard I/O on; it is off here so that the X is drawn on the screen, where
  // screen_row can read it.
  z.core.using_stdio = 0;
  scr_putc(z, 'X');
  EXPECT_EQ(screen_row(0), "X");
  EXPECT_EQ(cli("CLS"), 0);
  EXPECT_EQ(screen_row(0), "");
  EXPECT_EQ(z.vdu.scol, 0);
}

}  // namespace
}  // namespace resident

namespace resident {
namespace {

using FxTest = testing::CliFixture;

TEST_F(FxTest, FxCallsOsbyteWithDecimalArgumentsAndRefusesWhatDoesNotScan) {
  EXPECT_EQ(cli("FX 4 1"), 0);
  EXPECT_EQ(z.oscalls.curs_edit, 1);
  // A parameter left out counts as 0, which undoes the 1 set by the line before.
  EXPECT_EQ(cli("fx 4"), 0);
  EXPECT_EQ(z.oscalls.curs_edit, 0);
  // The field starts at 5 so that the 0 is seen to come from the command: x does not scan, and the
  // parameter stays 0.
  z.oscalls.esc_brk = 5;
  EXPECT_EQ(cli("FX 200 x"), 0);
  EXPECT_EQ(z.oscalls.esc_brk, 0);

  // Too many numbers are refused, and so is a call number that is not wholly digits, such as 4x.
  for (const char* bad : {"FX 4 1 2 3", "FX x", "FX 4x 1"}) {
    EXPECT_EQ(cli(bad), kErrSyntax) << bad;
    EXPECT_EQ(console->err, "Vantrel: FX: Illegal arguments.\n") << bad;
    EXPECT_EQ(console->out, "SYNTAX: FX callno [p1 [p2]]\n") << bad;
  }
  // The arguments scan, so this is a bad command rather than a syntax error, and the message shows
  // the missing parameters as 0.
  EXPECT_EQ(cli("FX 150"), kErrBadCommand);
  EXPECT_EQ(console->err, "Vantrel: FX: Unrecognised OSBYTE (A X Y) = (150 0 0)\n");
  EXPECT_EQ(cli("FX 0"), kErrBadCommand);
  EXPECT_EQ(console->err, "Vantrel: FX: Unrecognised OSBYTE (A X Y) = (0 0 0)\n");
  EXPECT_EQ(peer.written(2), std::vector<uint8_t>{0x00});
}

TEST_F(FxTest, FsErrorsTakesOnOrOffInAnyCase) {
  EXPECT_EQ(cli("fs_errors off"), 0);
  // The field has the opposite sense to the command: OFF sets it to 1 and ON clears it.
  EXPECT_EQ(z.oscalls.fs_errors_ignored, 1);
  EXPECT_EQ(cli("FS_ERRORS ON"), 0);
  EXPECT_EQ(z.oscalls.fs_errors_ignored, 0);
  for (const char* bad : {"FS_ERRORS maybe", "FS_ERRORS"}) {
    EXPECT_EQ(cli(bad), kErrSyntax) << bad;
    EXPECT_EQ(console->out, "SYNTAX: FS_ERRORS { ON | OFF }\n") << bad;
  }
}

}  // namespace
}  // namespace resident
