/*
 * Checks how the resident's messages are formatted, labelled, cut to length and routed: to the
 * screen, or to standard output and standard error once using_stdio is set. The tests send a
 * message and read back the screen row or console text; op_change() is tried apart, from
 * output_stream to the flags it sets.
 */
#include "resident/display/messages.h"

#include <string>

#include "resident/support/resident_fixture.h"

namespace resident {
namespace {

using MessagesTest = testing::ResidentFixture;

TEST_F(MessagesTest, ErrorMessagesGetTheLabelAndLineFeedsBecomeCarriageReturnLineFeed) {
  output_error_string(z, "Timeout during error report over Tube\n");
  EXPECT_EQ(screen_row(0), "Vantrel: Timeout during error report over Tube");
  EXPECT_EQ(z.vdu.srow, 1);  // carriage return, then line feed
  EXPECT_EQ(z.vdu.scol, 0);
  EXPECT_TRUE(console->out.empty());
  EXPECT_TRUE(console->err.empty());
}

TEST_F(MessagesTest, StandardIoModeSplitsTheStreamsAndLeavesTheScreenAlone) {
  z.core.using_stdio = 1;
  output_strings(z, "%s and %d\n", "text", 42);
  output_error_strings(z, "bad %s\n", "thing");
  EXPECT_EQ(console->out, "text and 42\n");
  EXPECT_EQ(console->err, "Vantrel: bad thing\n");
}

TEST_F(MessagesTest, FixedTextsPrintTheirConversionsAsNothing) {
  // No arguments come with a fixed text, so %s, %5.2d and %lx vanish whole, %% gives one percent
  // sign and the lone % at the end gives nothing.
  output_string(z, "a%sb%5.2dc%%d%lx%");
  EXPECT_EQ(screen_row(0), "abc%d");
  char buf[4];
  format_fixed(buf, sizeof buf, "abcdef");
  EXPECT_EQ(std::string(buf), "abc");
}

TEST_F(MessagesTest, LongMessagesAreCutToTheBuffer) {
  const std::string long_text(2000, 'x');
  z.core.using_stdio = 1;
  output_strings(z, "%s", long_text.c_str());
  output_error_strings(z, "%s", long_text.c_str());
  output_error_string(z, long_text.c_str());
  // The limit is 511 characters with the label counted in: "Vantrel: " takes 9, which leaves 502
  // for the text.
  EXPECT_EQ(console->out, std::string(511, 'x'));
  EXPECT_EQ(console->err,
            "Vantrel: " + std::string(502, 'x') + "Vantrel: " + std::string(502, 'x'));
}

TEST_F(MessagesTest, OpChangeDecodesTheOutputStreamByte) {
  struct Case {
    uint16_t stream, rs232, scrn, lpt, enable;
  };
  // Bits 0 and 3 switch op_rs232 and lpt_enable on; bits 1 and 2 switch op_scrn and op_lpt off.
  // 0x0A has bits 1 and 3 set, so scrn is 0 and enable is 1. 0xF0 shows that the upper four bits
  // change none of them.
  for (const Case& c : {Case{0x00, 0, 1, 1, 0}, Case{0x0A, 0, 0, 1, 1}, Case{0x05, 1, 1, 0, 0},
                        Case{0xF0, 0, 1, 1, 0}, Case{0x1F, 1, 0, 0, 1}}) {
    z.output.output_stream = c.stream;
    op_change(z);
    EXPECT_EQ(z.output.op_rs232, c.rs232) << c.stream;
    EXPECT_EQ(z.output.op_scrn, c.scrn) << c.stream;
    EXPECT_EQ(z.output.op_lpt, c.lpt) << c.stream;
    EXPECT_EQ(z.output.lpt_enable, c.enable) << c.stream;
  }
}

TEST_F(MessagesTest, VersionLines) {
  z.core.using_stdio = 1;
  version(z);
  version_printf(z);
  EXPECT_EQ(console->out,
            "Vantrel Interface Software.  Version 0.4k 14th August 1987\n"
            "Vantrel Application Card Interface Software.  Version 0.4k 14th August 1987\n");
}

}  // namespace
}  // namespace resident
