// LUMEP against a stand-in resident that holds a piece of coprocessor memory and plays lumea's
// part of the handshake.
#include <gtest/gtest.h>

#include <map>

#include "demos/demos.h"
#include "programs/demos/client_double.h"

namespace programs::testing {
namespace {

// Drives LUMEP through a handshake in a block of coprocessor memory at A, which the fixture keeps
// in a map. The word at A tells the coprocessor that text is ready, the word at A + 2 tells the PC
// that the reply is ready, and both texts start at A + 4. ARMSAVEM gives the program the address
// A, and ARMSEND and ARMRECV then write and read the map. Nothing runs beside the program: the
// ARMRECV answer itself counts the reads of the reply flag and puts the reply in place when its
// turn comes.
constexpr uint32_t kBlock = 0x0001F2C0;  // A: above 64 KB, so both words of ES:SI count

class LumepTest : public ClientDouble {
 protected:
  std::map<uint32_t, uint8_t> arm;  // coprocessor memory
  // A with its low byte first: C0 F2 01 00 is 0x0001F2C0.
  std::string address = {char(0xC0), char(0xF2), 0x01, 0x00};
  std::string reply = "olleh";
  int reads_before_reply = 2;  // reads of the reply-ready word that still find it clear
  uint16_t saved_count = 4, save_result = 0, send_result = 0;

  // ES is simply the high word and SI the low one, not a real-mode segment and offset: 1 and
  // 0xF2C0 give 0x1F2C0.
  uint32_t a_of(const pc::Regs& r) { return (uint32_t{r.es} << 16) | r.si; }
  // Low byte first. Reading through operator[] creates a zero at an address not yet written, so
  // both flags start clear without any set-up.
  uint16_t word(uint32_t a) { return static_cast<uint16_t>(arm[a] | arm[a + 1] << 8); }

  void SetUp() override {
    load_resident();
    answer = [this](pc::Regs& r) {
      switch (r.ax) {
        case client::ARMSAVEM:
          put_bytes(r, address);
          // The count is set apart from the bytes, all four of which are stored, so a test can
          // report a short transfer.
          r.bx = saved_count;
          r.cx = 0;
          r.ax = save_result;
          break;
        case client::ARMSEND: {
          const std::string b = bytes_at(r, r.bx);
          for (size_t i = 0; i < b.size(); ++i) arm[a_of(r) + i] = static_cast<uint8_t>(b[i]);
          // The bytes are stored above whatever this result says, so the handshake can still
          // finish after a reported failure.
          r.ax = send_result;
          break;
        }
        case client::ARMRECV: {
          // The order of these conditions matters: only a read of A + 2 made while the word at A
          // is 1 counts down. From 2, the first two reads find the flag clear and the third places
          // the reply. The count is then below zero, so later reads don't place it again.
          if (a_of(r) == kBlock + 2 && word(kBlock) == 1 && reads_before_reply-- == 0) {
            // Goes one past the text to store its zero. This happens before the copy below, so the
            // same read already returns the flag as set.
            for (size_t i = 0; i <= reply.size(); ++i)
              arm[kBlock + 4 + i] = i < reply.size() ? static_cast<uint8_t>(reply[i]) : 0;
            arm[kBlock + 2] = 1;
          }
          std::string b(r.bx, '\0');
          for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(arm[a_of(r) + i]);
          put_bytes(r, b);
          r.ax = 0;
          break;
        }
        default:
          r.ax = 0;
      }
    };
  }
};

TEST_F(LumepTest, HandshakeThroughTheSharedBlock) {
  const Outcome r = run(demos::lumep_program(), "hello");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "lumep: Main of lumep.exe entered.\n"
            "lumep: Reset,  load and execute program 'lumea' in ARM\n"
            "lumep: ARMEXEC succeeded\n"
            "lumep: ARMSERV succeeded\n"
            "lumep: Receiving address from ARM.\n"
            "lumep: Receive succeeded. ARM address = 0x1f2c0\n"
            "lumep: Block is the string = 'hello'\n"
            "lumep: Send complete.\n"
            "lumep: Signal to ARM that the data is ready.\n"
            "lumep: Waiting for ARM.\n"
            "lumep: Waiting for ARM.\n"
            "lumep: Receive string back from ARM\n"
            "lumep: Receive buffer contents = 'olleh'\n"
            "lumep: Signal to ARM that the data has been taken.\n"
            "lumep: Exiting.\n");
  EXPECT_EQ(text_at(calls[0]), "lumea");
  EXPECT_EQ(calls[2].bx, 4);
  EXPECT_EQ(calls[2].cx, 0);
  EXPECT_EQ(calls[3].ax, client::ARMSEND);  // the text with its zero, at A + 4
  EXPECT_EQ(a_of(calls[3]), kBlock + 4);
  EXPECT_EQ(calls[3].bx, 6);
  // The program leaves its own ready word set; only the reply's word is cleared at the end.
  EXPECT_EQ(word(kBlock), 1);
  EXPECT_EQ(word(kBlock + 2), 0);  // taken
  EXPECT_EQ(calls.back().ax, client::ARMSEND);
}

TEST_F(LumepTest, UnterminatedReplyStopsAtTheBufferEnd) {
  // With its zero the reply takes 301 bytes, so the first 256 hold no zero to stop at.
  reply = std::string(300, 'r');
  const Outcome r = run(demos::lumep_program(), "x");
  EXPECT_NE(r.out.find("contents = '" + std::string(256, 'r') + "'\n"), std::string::npos) << r.out;
}

TEST_F(LumepTest, AddressFailuresEndWithStatusOne) {
  save_result = 0x80;
  Outcome r = run(demos::lumep_program(), "x");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(r.out.find("lumep: Receiving")),
            "lumep: Receiving address from ARM.\n"
            "lumep: Receive transfer failed,  error code 0x80\n");
  save_result = 0;
  // The transfer itself now succeeds, and the count alone, 3 instead of 4, must end the run.
  saved_count = 3;
  r = run(demos::lumep_program(), "x");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(r.out.find("lumep: Receiving")),
            "lumep: Receiving address from ARM.\n"
            "lumep: Receive transfer failed, number recieved = 0x3\n");
}

TEST_F(LumepTest, FailedSendIsReportedAndItGoesOn) {
  send_result = 0x80;
  const Outcome r = run(demos::lumep_program(), "x");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("lumep: Block is the string = 'x'\n"
                       "lumep: asy_write_block:  Send transfer failed,  error code 128\n"
                       "aborting\n"
                       "lumep: Send complete.\n"),
            std::string::npos)
      << r.out;
}

// A read that fails never passes for the flag being set.
TEST_F(LumepTest, FailedReadOfTheFlagKeepsWaiting) {
  int failures = 2;
  // The usual answer has to be copied before answer is replaced. If the new function called answer
  // itself, it would call itself without end.
  auto inner = answer;
  answer = [&, inner](pc::Regs& r) {
    if (r.ax == client::ARMRECV && failures > 0) {
      --failures;
      // The buffer receives the word 1, just what a set flag looks like, so only the code in AX
      // tells the program to keep waiting.
      put_bytes(r, std::string("\x01\x00", 2));
      r.ax = 0x80;
      return;
    }
    inner(r);
  };
  // The two failed reads never reach inner and so don't count down; with 0 here the third read
  // finds the reply at once.
  reads_before_reply = 0;
  const Outcome r = run(demos::lumep_program(), "x");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("lumep: asy_read_block:  Receive transfer failed,  error code 128\n"
                       "aborting\n"
                       "lumep: Waiting for ARM.\n"
                       "lumep: asy_read_block:  Receive transfer failed,  error code 128\n"
                       "aborting\n"
                       "lumep: Waiting for ARM.\n"
                       "lumep: Receive string back from ARM\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace programs::testing
