// Console input: the cooked line read of handle 0 and direct input 06h, over INT 16h.
#include "pc/dos/dos_fixture.h"

namespace pc::testing {
namespace {

using ConsoleTest = DosTest;

constexpr uint16_t kUp = 0x4800;  // an extended key: character 00h, scan code 48h

TEST_F(ConsoleTest, ReadsAnEditedLineWithEcho) {
  type("dirr\b x\r");
  EXPECT_EQ(read(0, 100), "dir x\r\n");
  EXPECT_EQ(console->out, "dirr\b \b x\r\n");
}

TEST_F(ConsoleTest, ALongLineComesInPiecesOfTheCountAsked) {
  type("abcdef\rnext\r");
  EXPECT_EQ(read(0, 4), "abcd");
  EXPECT_EQ(read(0, 4), "ef\r\n");
  EXPECT_EQ(read(0, 100), "next\r\n");
}

TEST_F(ConsoleTest, EditingKeys) {
  keys.push_back(kUp);  // extended keys do not edit the line
  type("\b\bab");
  type("\x1b");  // Escape abandons the line
  type("c\x01");
  type("\b\r");  // a control character echoes as two and rubs out as two
  EXPECT_EQ(read(0, 100), "c\r\n");
  EXPECT_EQ(console->out, "ab\\\r\nc^A\b \b\b \b\r\n");
}

TEST_F(ConsoleTest, LinesStopAtTheBufferAndCtrlZEndsInput) {
  type(std::string(200, 'x') + "\r");
  const std::string line = read(0, 300);
  EXPECT_EQ(line, std::string(127, 'x') + "\r\n");
  type("\x1a\r");
  EXPECT_EQ(read(0, 10), "");
  // No keyboard at all (a key code of 0000h) is the end of input, not a wait for ever.
  EXPECT_EQ(read(0, 10), "");
}

TEST_F(ConsoleTest, DirectInputNeverWaits) {
  Regs r = call(Regs{.ax = 0x0600, .dx = 0x00FF});
  EXPECT_TRUE(r.zf());
  EXPECT_EQ(r.al(), 0);
  keys.push_back(0x1E61);  // 'a'
  keys.push_back(kUp);
  r = call(Regs{.ax = 0x0600, .dx = 0x00FF});
  EXPECT_FALSE(r.zf());
  EXPECT_EQ(r.al(), 'a');
  r = call(Regs{.ax = 0x0600, .dx = 0x00FF});
  EXPECT_EQ(r.al(), 0x00);
  EXPECT_FALSE(r.zf());
  r = call(Regs{.ax = 0x0600, .dx = 0x00FF});
  EXPECT_EQ(r.al(), 0x48);  // the scan code comes on the next call
  EXPECT_FALSE(r.zf());
  EXPECT_TRUE(call(Regs{.ax = 0x0600, .dx = 0x00FF}).zf());
  EXPECT_EQ(console->out, "");  // no echo
}

TEST_F(ConsoleTest, DirectOutput) {
  const Regs r = call(Regs{.ax = 0x0600, .dx = 'Z'});
  EXPECT_EQ(r.al(), 'Z');
  EXPECT_EQ(console->out, "Z");
}

TEST_F(ConsoleTest, InputStatusSeesWaitingKeys) {
  EXPECT_EQ(handle_call(0x4406, 0).al(), 0x00);
  type("k");
  EXPECT_EQ(handle_call(0x4406, 0).al(), 0xFF);
  EXPECT_EQ(handle_call(0x4407, 1).al(), 0xFF);
}

TEST_F(ConsoleTest, UnlistedFunctionsAnswerInvalidFunction) {
  for (uint16_t ax : {0x0100, 0x0900, 0x0E00, 0x3B00, 0x3600, 0x4B00, 0x6000}) {
    const Regs r = call(Regs{.ax = ax});
    EXPECT_TRUE(r.cf()) << std::hex << ax;
    EXPECT_EQ(r.ax, 1) << std::hex << ax;
  }
}

}  // namespace
}  // namespace pc::testing
