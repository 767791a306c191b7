/*
 * Feeds r2_parser one request at a time and checks its return code, the bytes it sent back and the
 * resident state it changed. The request code is passed as an argument, so a test queues just the
 * operands on register 2, and does so before the call, since a read that finds none ends in
 * kTubeTimeout. Monitor lines collect in console->out, messages in console->err.
 */
#include "resident/oscalls/r2_parser.h"

#include "resident/filing/open_files.h"
#include "resident/oscalls/oscalls_fixture.h"
#include "resident/tube/errors.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"

namespace resident {
namespace {

struct ParserTest : testing::OsCallsFixture {
  void SetUp() override {
    OsCallsFixture::SetUp();
    z.core.using_stdio = 1;
    z.core.r2_monitor_debug_flag = 1;
  }
  // The log builds up until peer.clear_log(), so a test with several requests expects their
  // answers joined in order.
  std::vector<uint8_t> reply() const { return peer.written(2); }
};

TEST_F(ParserTest, ReadCharacterAnswersStatusAndCharacter) {
  queue_keys("A");
  EXPECT_EQ(r2_parser(z, RDCHNO), 0);
  EXPECT_EQ(reply(), (std::vector<uint8_t>{0x00, 'A'}));
  EXPECT_EQ(console->out, "r2_parser( RDCHNO ):\t(char, esc_flag) = (A, 0)\n");
}

// Escape wins over a waiting key: the answer is a status with bit 7 set, then 27, and the A stays
// queued.
TEST_F(ParserTest, ReadCharacterUnderEscapeGivesEscWithTheStatus) {
  queue_keys("A");
  z.oscalls.esc_flag = 1;
  EXPECT_EQ(r2_parser(z, RDCHNO), 0);
  EXPECT_EQ(reply(), (std::vector<uint8_t>{0x80, 27}));
  EXPECT_EQ(console->out, "r2_parser( RDCHNO ):\t(char, esc_flag) = (0x1b, 1)\n");
  EXPECT_EQ(z.devices.kb_que.q_count, 1);
}

TEST_F(ParserTest, ReadCharacterIsLeftPendingOnTheWayToDos) {
  z.core.exittodos = 1;
  EXPECT_EQ(r2_parser(z, RDCHNO), kErrPending);
  EXPECT_TRUE(reply().empty());
}

TEST_F(ParserTest, ReadCharacterTakesTheExecFileThenTheKeyboard) {
  host_write("CMDS", "xyz");
  uint16_t h = 0;
  ASSERT_EQ(adfs_open(z, "C:\\CMDS", kModeRead, h), 0);
  z.oscalls.exec_handle = h;
  queue_keys("k");
  // The fourth call finds the file at its end, closes it, zeroes exec_handle and still answers
  // with k, so the coprocessor sees no break between the two sources.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r2_parser(z, RDCHNO), 0);
  EXPECT_EQ(reply(), (std::vector<uint8_t>{0, 'x', 0, 'y', 0, 'z', 0, 'k'}));
  EXPECT_EQ(z.oscalls.exec_handle, 0);
  EXPECT_TRUE(bad_adfs_handle(z, h));
}

TEST_F(ParserTest, AnExecFileThatCannotBeReadGivesWayToTheKeyboard) {
  uint16_t h = 0;
  ASSERT_EQ(adfs_mk_trunc(z, "C:\\OUT", kModeWrite, 0, 0, h), 0);
  put(h, "ab");
  uint32_t at = 0;
  // Back to the start, so that two bytes lie ahead and the read fails on the write-only handle
  // instead of meeting the end of the file.
  ASSERT_EQ(adfs_lseek(z, h, 0, 0, at), 0);
  z.oscalls.exec_handle = h;
  queue_keys("k");
  EXPECT_EQ(r2_parser(z, RDCHNO), 0);
  EXPECT_EQ(reply(), (std::vector<uint8_t>{0, 'k'}));
  EXPECT_EQ(console->err, "Vantrel: Read error on exec file.\n");
  EXPECT_EQ(z.oscalls.exec_handle, 0);
  EXPECT_TRUE(bad_adfs_handle(z, h));
}

TEST_F(ParserTest, OsbyteRequestsAnswerAndSwallowUnknownNumbers) {
  peer.send(2, {0x05, 200});  // SBYTENO: X, A; 200 is served by BYTENO only
  EXPECT_EQ(r2_parser(z, SBYTENO), 0);
  peer.send(2, {0x00, 0xFF, 220});  // BYTENO: X, Y, A
  EXPECT_EQ(r2_parser(z, BYTENO), 0);
  peer.send(2, {0x00, 0x00, 150});
  EXPECT_EQ(r2_parser(z, BYTENO), 0);
  // Split by call: 00 is X from SBYTENO; 00 00 27 is carry, Y and X from BYTENO 220; 80 00 00 is
  // unknown 150, answered at full length with carry set.
  EXPECT_EQ(reply(), (std::vector<uint8_t>{0x00, 0x00, 0x00, 27, 0x80, 0x00, 0x00}));
  EXPECT_NE(console->out.find("r2_parser( SBYTENO ):\tIgnoring unknown OSBYTE\n"),
            std::string::npos);
  EXPECT_NE(console->out.find("byt: (A, X, Y) = (220 0 255) returned (X, Y, C) = (27 0 0x0)\n"),
            std::string::npos);
  EXPECT_NE(console->out.find("r2_parser( BYTENO ):\tIgnoring unknown OSBYTE\n"),
            std::string::npos);
}

TEST_F(ParserTest, VersionRequestAnswersThenRaisesTheVersionError) {
  peer.send(2, {0x00, 0x00});
  EXPECT_EQ(r2_parser(z, SBYTENO), kErrVersion);
  EXPECT_EQ(reply(), std::vector<uint8_t>{7});
}

TEST_F(ParserTest, UnknownCodesReadNothingFurther) {
  for (int code : {int{RDLNNO}, 0x03, 0x19, 0xFF}) {
    peer.send(2, {0x42});
    EXPECT_EQ(r2_parser(z, code), kErrUnknownR2) << code;
    // Taking the 0x42 back proves the parser left it alone, and empties the register for the next
    // code.
    EXPECT_EQ(rd_reg2(z), 0x42);
  }
  EXPECT_TRUE(reply().empty());
  EXPECT_NE(console->out.find("r2_parser( RDLNNO ):\tError RDLN occured.\n"), std::string::npos);
  EXPECT_NE(console->out.find("r2_parser:\tUnknown operation 25\n"), std::string::npos);
}

TEST_F(ParserTest, ExitRequestSetsTheFlagAndAnswersNothing) {
  EXPECT_EQ(r2_parser(z, EXITNO), 0);
  EXPECT_EQ(z.core.exitonexit, 1);
  EXPECT_TRUE(reply().empty());
}

// This system's own requests after EXITNO: an exit with its status, the top of memory.
TEST_F(ParserTest, ExitWithAStatusAndTheTopOfMemoryAreTakenAndAnswerNothing) {
  peer.send(2, {7});
  EXPECT_EQ(r2_parser(z, EXITRCNO), 0);
  EXPECT_EQ(z.core.exitonexit, 1);
  EXPECT_EQ(z.core.exit_status, 7);
  EXPECT_EQ(r2_parser(z, EXITNO), 0);
  EXPECT_EQ(z.core.exit_status, 0);
  // Most significant byte first: 00 40 00 00 is 0x00400000, or 4 MiB.
  peer.send(2, {0x00, 0x40, 0x00, 0x00});
  EXPECT_EQ(r2_parser(z, MEMTOPNO), 0);
  EXPECT_EQ(z.core.arm_memory_top, 0x400000u);
  EXPECT_TRUE(reply().empty());
  EXPECT_EQ(r2_parser(z, EXITRCNO), kTubeTimeout);  // the status byte never came
}

// Every row stops short of a whole request: WORDNO {130, 3, 1} promises three block bytes and
// delivers one, and the CLINO text lacks its carriage return.
TEST_F(ParserTest, ACoprocessorThatStopsMidRequestTimesOut) {
  const struct {
    int code;
    std::vector<uint8_t> sent;
  } cases[] = {
      {BYTENO, {1, 2}}, {SBYTENO, {}}, {WORDNO, {1}},          {WORDNO, {130, 3, 1}},
      {BPUTNO, {1}},    {BGETNO, {}},  {FILENO, {1, 2, 3}},    {ARGSNO, {}},
      {GBPBNO, {1}},    {FINDNO, {}},  {CLINO, bytes("*CAT")},
  };
  for (const auto& c : cases) {
    peer.send(2, c.sent);
    EXPECT_EQ(r2_parser(z, c.code), kTubeTimeout) << c.code;
    // The bytes that did arrive are used up, so one case cannot feed the next.
    EXPECT_EQ(peer.pending(2), 0u);
  }
  EXPECT_TRUE(reply().empty());
}

// Nothing is queued, so both requests time out. If the switch hid that, a silent coprocessor would
// look like success.
TEST_F(ParserTest, TimeOutsAreNeverHiddenByTheFilingSwitch) {
  ignore_fs_errors(z, 1);
  EXPECT_EQ(r2_parser(z, FILENO), kTubeTimeout);
  EXPECT_EQ(r2_parser(z, FINDNO), kTubeTimeout);
}

TEST_F(ParserTest, CommandLinesAreReadWholeAndAnOverlongOneIsRefusedWithItsReply) {
  // 128 is DEL, a space and 124 letters, not counting the carriage return. The line must be read
  // to its end even when refused, or its tail would be taken as operands of the next request.
  for (const size_t length : {128u, 200u}) {
    peer.clear_log();
    console->err.clear();
    peer.send(2, "DEL " + std::string(length - 4, 'A') + "\r");
    const int rc = r2_parser(z, CLINO);
    EXPECT_EQ(peer.pending(2), 0u);
    EXPECT_EQ(reply(), std::vector<uint8_t>{0x00}) << length;
    EXPECT_EQ(console->err, "Vantrel: OSCLI: Command line too long.\n") << length;
    int number = -1;
    char text[kErrorTextSize];
    find_error(z, rc, &number, text);
    EXPECT_EQ(number, 254) << text;  // "Bad command", never a coding error
  }
  console->out.clear();
  peer.send(2, "*| note\r");
  r2_parser(z, CLINO);
  EXPECT_EQ(console->out, "r2_parser( CLINO ):\t(cli_string) = (*| note)\n");
}

TEST_F(ParserTest, ByteGetAnswersTheCarryInsteadOfAnError) {
  host_write("ONE", "Q");
  uint16_t h = 0;
  ASSERT_EQ(adfs_open(z, "C:\\ONE", kModeRead, h), 0);
  peer.send(2, {static_cast<uint8_t>(h), static_cast<uint8_t>(h), 9});
  EXPECT_EQ(r2_parser(z, BGETNO), 0);
  EXPECT_EQ(r2_parser(z, BGETNO), 0);  // at the end
  EXPECT_EQ(r2_parser(z, BGETNO), 0);  // not a handle
  // Pairs of carry and byte: end of file and the bad handle 9 give the same 80 00, so the
  // coprocessor cannot tell them apart.
  EXPECT_EQ(reply(), (std::vector<uint8_t>{0x00, 'Q', 0x80, 0x00, 0x80, 0x00}));
}

TEST_F(ParserTest, BytePutFailuresFollowTheFilingSwitch) {
  peer.send(2, {9, 'x'});
  EXPECT_NE(r2_parser(z, BPUTNO), 0);
  EXPECT_TRUE(reply().empty());

  ignore_fs_errors(z, 1);
  peer.send(2, {9, 'x'});
  EXPECT_EQ(r2_parser(z, BPUTNO), 0);
  // With the switch set the failed put still gets its one reply byte; without it none goes out and
  // the return code carries the error.
  EXPECT_EQ(reply(), std::vector<uint8_t>{0x00});
  EXPECT_NE(console->out.find("r2_parser( BPUTNO ):\t(handle, byte) = (9, 120)\n"),
            std::string::npos);
}

TEST_F(ParserTest, FilingErrorsAreDroppedWhileTheSwitchIsSet) {
  peer.send(2, {0x00, 9});  // OSFIND: close handle 9, which is not open
  EXPECT_LT(r2_parser(z, FINDNO), 0);
  ignore_fs_errors(z, 1);
  peer.send(2, {0x00, 9});
  EXPECT_EQ(r2_parser(z, FINDNO), 0);
}

}  // namespace
}  // namespace resident
