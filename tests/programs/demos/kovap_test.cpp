// KOVAP against a stand-in resident: the calls it makes, what it prints, how it ends.
#include <gtest/gtest.h>

#include "demos/demos.h"
#include "programs/demos/client_double.h"

namespace programs::testing {
namespace {

// Runs KOVAP with its client calls answered by one function, so the tests can check both the text
// it prints and the registers it passes. SetUp loads the resident and installs that function,
// which reads the fixture's fields at each call, so a test sets reply or a result before run.
// ARMLOADM's bytes land in sent and ARMSAVEM hands reply back, so one run covers both directions.
// The start and the first serve give zero, which lets the program reach the transfers.
class KovapTest : public ClientDouble {
 protected:
  std::string sent;               // what ARMLOADM handed over
  std::string reply = "fed cba";  // what kovaa saves, with its zero
  uint16_t exec_result = 0, serve_result = 0, load_result = 0, save_result = 0;

  void SetUp() override {
    load_resident();
    answer = [this](pc::Regs& r) {
      switch (r.ax) {
        case client::ARMEXEC:
          r.ax = exec_result;
          break;
        case client::ARMSERVE:
          r.ax = serve_result;
          break;
        case client::ARMLOADM:
          // The length is 32 bits, high word in CX and low word in BX. For "abc def" CX is 0 and
          // BX is 8: seven characters and the zero.
          sent = bytes_at(r, (uint32_t{r.cx} << 16) | r.bx);
          r.ax = load_result;
          break;
        case client::ARMSAVEM: {
          const std::string saved = reply + '\0';
          // On entry BX is the room in the caller's buffer, so the cut must come before the next
          // line overwrites it. A reply of 1500 characters makes 1501 bytes: 1024 are stored and
          // BX then reports 1501.
          put_bytes(r, saved.substr(0, r.bx));
          r.bx = static_cast<uint16_t>(saved.size());
          r.cx = 0;
          // A failure code still comes with the bytes and the count, so a failed receive goes on
          // to report 8 bytes.
          r.ax = save_result;
          break;
        }
        default:
          r.ax = 0xFFFF;
      }
    };
  }
};

TEST_F(KovapTest, SendsTheJoinedArgumentsAndShowsTheReply) {
  const Outcome r = run(demos::kovap_program(), " abc   def");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "kovap: Main of kovap.exe entered.\n"
            "kovap: Reset,  load and execute program 'kovaa' in ARM\n"
            "kovap: ARMEXEC succeeded\n"
            "kovap: Send block of data to ARM.  Size = 8\n"
            "kovap: Block is the string = 'abc def'\n"
            "kovap: Send complete.\n"
            "kovap: Receive string back from ARM\n"
            "kovap: Number of bytes recieved 8\n"
            "kovap: Receive buffer contents = 'fed cba'\n"
            "kovap: Exiting.\n");
  EXPECT_EQ(functions(), (std::vector<uint16_t>{client::ARMEXEC, client::ARMSERVE, client::ARMLOADM,
                                                client::ARMSAVEM}));
  EXPECT_EQ(text_at(calls[0]), "kovaa");
  // The explicit length keeps the zero in the expected string; without it the literal would end
  // after seven characters.
  EXPECT_EQ(sent, std::string("abc def\0", 8));
  // calls keeps the registers as they were on entry: the 1024 bytes offered, not the 8 that the
  // answer put in BX.
  EXPECT_EQ(calls[3].bx, 1024);
  EXPECT_EQ(calls[3].cx, 0);
}

TEST_F(KovapTest, NoArgumentsSendsOneZeroByte) {
  const Outcome r = run(demos::kovap_program());
  EXPECT_NE(r.out.find("Size = 1\nkovap: Block is the string = ''\n"), std::string::npos) << r.out;
  EXPECT_EQ(sent, std::string(1, '\0'));
}

// A reply that fills the buffer without a zero is shown to the buffer's end and no further.
TEST_F(KovapTest, UnterminatedReplyStopsAtTheBufferEnd) {
  reply = std::string(1500, 'r');
  const Outcome r = run(demos::kovap_program(), "x");
  EXPECT_NE(r.out.find("contents = '" + std::string(1024, 'r') + "'\nkovap: Exiting.\n"),
            std::string::npos)
      << r.out;
}

TEST_F(KovapTest, TransferFailuresAreReportedAndItCarriesOn) {
  load_result = 0x80;
  save_result = 0x81;
  const Outcome r = run(demos::kovap_program(), "x");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("kovap: Send transfer failed,  error code 0x80\nkovap: Send complete.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("kovap: Receive transfer failed,  error code 0x81\n"
                       "kovap: Number of bytes recieved 8\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace programs::testing
