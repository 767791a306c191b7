// The wire trace decodes what the PC moves through the ports, as the resident's polling
// routines move it: a status test, then the data port.
#include "card/trace/wire_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace card::trace {
namespace {

// Feeds port accesses to a WireTrace one by one and compares the text lines it hands to its
// callback. The helpers play the two directions of a register: each byte is a status read that
// shows data or room, then the data access, after which a hand-driven clock moves on by one
// microsecond. Tests call the trace directly for control writes and for accesses with no status
// test before them. Where only the wording matters, substr(14) drops the time stamp and the space
// after it.
class WireTraceTest : public ::testing::Test {
 protected:
  // Bytes the coprocessor sent on register reg, read by the PC.
  void copro(int reg, std::vector<uint8_t> bytes) {
    for (uint8_t b : bytes) {
      // Register n has its status at port 2n-2 and its data at 2n-1, so register 2 is polled at
      // port 2 and read at port 3. Without this poll the read would count as blind.
      trace.pc_in(uint8_t(2 * reg - 2), 0xC0);
      trace.pc_in(uint8_t(2 * reg - 1), b);
      ns += 1000;
    }
  }
  void copro_text(int reg, const std::string& text) {
    copro(reg, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Bytes the PC writes on register reg.
  void pc(int reg, std::vector<uint8_t> bytes) {
    for (uint8_t b : bytes) {
      // Bit 6 alone: room for the PC's byte, and nothing waiting to be read.
      trace.pc_in(uint8_t(2 * reg - 2), 0x40);
      trace.pc_out(uint8_t(2 * reg - 1), b);
      ns += 1000;
    }
  }

  uint64_t ns = 1'500'000'000;
  std::vector<std::string> lines;
  WireTrace trace{[this](const std::string& l) { lines.push_back(l); }, [this] { return ns; }};
};

TEST_F(WireTraceTest, LoadIsRequestTransferReleaseAndReply) {
  // After the request byte come four words, high byte first: start and end, here zero, in the
  // first eight bytes, then load and exec.
  copro(2, {0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0});
  copro_text(2, std::string("PROG\r"));
  copro(2, {0xFF});
  pc(4, {1, 0, 0, 0, 0x80, 0, 0});
  for (int i = 0; i < 3; ++i) pc(3, {0xAA});
  trace.pc_in(5, 0);  // a blind access is no data
  pc(4, {5, 0});
  pc(2, {1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0x80, 0, 0, 0, 0x80, 0});
  ASSERT_EQ(lines.size(), 4u);
  // The request takes 17 + 5 + 1 = 23 bytes and is stamped at its last one, 22 microseconds after
  // 1.5 s.
  EXPECT_EQ(lines[0],
            "     1.500022 r2 request FILENO A=FF \"PROG\" load=00008000 exec=00008000 "
            "start=00000000 end=00000000\n");
  EXPECT_EQ(lines[1].substr(14), "r4 transfer type 1 to coprocessor at 00008000\n");
  EXPECT_EQ(lines[2].substr(14), "r4 release after 3 bytes to coprocessor\n");
  EXPECT_EQ(lines[3].substr(14),
            "r2 reply FILENO type=1 load=00008000 exec=00008000 start=00000003 end=00000003\n");
}

TEST_F(WireTraceTest, FailedRequestWithoutReplyThenTheError) {
  copro(2, {0x10, 7, 0x41});
  // The error byte on register 4 ends the wait for a reply, so the open request gets its "none"
  // line before the error's own line.
  pc(4, {0x80});
  trace.pc_out(3, 0x00);  // blind: lets a waiting coprocessor go
  trace.pc_in(3, 0x55);   // blind: the discarded byte
  pc(2, {222});
  pc(2, std::vector<uint8_t>{'B', 'a', 'd', 0});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(14), "r2 request BPUTNO handle=7 byte=41\n");
  EXPECT_EQ(lines[1].substr(14), "r2 reply BPUTNO none (no reply)\n");
  EXPECT_EQ(lines[2].substr(14), "r2 error 222 \"Bad\"\n");
}

// Text that needs more room than a short line stays whole: its closing quote included.
TEST_F(WireTraceTest, LongErrorTextIsShownWhole) {
  pc(4, {0x80});
  trace.pc_out(3, 0x00);
  trace.pc_in(3, 0x55);
  pc(2, {7});
  std::vector<uint8_t> text(100, 0xCB);
  // The zero ends the text and lets the line out.
  text.push_back(0);
  pc(2, text);
  ASSERT_EQ(lines.size(), 1u);
  std::string shown;
  for (int i = 0; i < 100; ++i) shown += "\\xCB";
  EXPECT_EQ(lines[0].substr(14), "r2 error 7 \"" + shown + "\"\n");
}

TEST_F(WireTraceTest, TimeOutInTheParametersShowsTheRequestCutShort) {
  // The request announces 4 bytes to send but only 2 arrive before the error byte.
  copro(2, {0x08, 0x05, 4, 0x12, 0x34});
  pc(4, {0x80});
  EXPECT_EQ(lines.at(0).substr(14), "r2 request WORDNO A=05 send=4 [12 34] (cut short)\n");
}

TEST_F(WireTraceTest, RequestsOfEveryShape) {
  copro_text(2, "\x02*CAT\r");
  pc(2, {0x00});
  copro(2, {0x12, 0x40});
  copro_text(2, std::string("A\x01\r"));
  pc(2, {3});
  // With A zero, FINDNO carries a handle to close instead of a name.
  copro(2, {0x12, 0x00, 3});
  pc(2, {0});
  copro(2, {0x0C, 1, 0, 0, 0, 9, 2});
  pc(2, {2, 0, 0, 1, 0});
  // This request and the two after it are followed by no reply, and no "none" line is expected for
  // them.
  copro(2, {0x1A, 3});
  copro(2, {0x1C, 0x00, 0x40, 0x00, 0x00});
  copro(2, {0x19});
  std::vector<std::string> tails;
  for (const std::string& l : lines) tails.push_back(l.substr(14));
  EXPECT_EQ(tails, (std::vector<std::string>{
                       "r2 request CLINO \"*CAT\"\n",
                       "r2 reply CLINO 00\n",
                       "r2 request FINDNO A=40 \"A\\x01\"\n",
                       "r2 reply FINDNO 03\n",
                       "r2 request FINDNO close handle=3\n",
                       "r2 reply FINDNO 00\n",
                       "r2 request ARGSNO A=02 handle=1 arg=00000009\n",
                       "r2 reply ARGSNO A=02 arg=00000100\n",
                       "r2 request EXITRCNO status=3\n",
                       "r2 request MEMTOPNO top=00400000\n",
                       "r2 request 19 unknown\n",
                   }));
}

TEST_F(WireTraceTest, RegisterOneTextEscapeAndEvents) {
  copro_text(1, std::string("Hi\n"));
  // No newline ends this text, yet its line must still come out ahead of the escape that follows.
  copro_text(1, std::string("*"));
  pc(1, {0xC0});
  // After the opening zero an event's bytes come as Y, X, A, the reverse of the printed order.
  pc(1, {0x00, 2, 1, 5});
  trace.flush();
  std::vector<std::string> tails;
  for (const std::string& l : lines) tails.push_back(l.substr(14));
  EXPECT_EQ(tails, (std::vector<std::string>{"r1 output \"Hi\\x0A\"\n", "r1 output \"*\"\n",
                                             "r1 escape set\n", "r1 event A=05 X=01 Y=02\n"}));
}

TEST_F(WireTraceTest, ControlRunsShareALineStampedWhenTheyBegan) {
  trace.pc_out(0, 0xE0);
  ns += 5000;
  trace.pc_out(0, 0x60);
  // A request ends the run of control writes; its line keeps the time of the first write, not the
  // second's 5 microseconds later.
  copro(2, {0x18});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "     1.500000 control E0 (set PT) 60 (clear PT)\n");
  EXPECT_EQ(lines[1].substr(14), "r2 request EXITNO\n");
}

}  // namespace
}  // namespace card::trace
