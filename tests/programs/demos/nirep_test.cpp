// NIREP against a stand-in resident that plays a coprocessor: characters to fetch, requests,
// and reads of keys.
#include <gtest/gtest.h>

#include <deque>

#include "demos/demos.h"
#include "programs/demos/client_double.h"

namespace programs::testing {
namespace {

// One answer of ARMPOLL, with what fetching or serving then gives.
struct Step {
  // 0 means nothing to do, 0x46 a character to fetch with ARMWRCH, and 0x42 a request to serve
  // with ARMSERVE.
  uint16_t poll;
  uint16_t result = 0;  // ARMWRCH's character, or ARMSERVE's result
};

// Plays the coprocessor from a script. Each ARMPOLL moves the next Step into current, and the
// ARMWRCH after a 0x46 or the ARMSERVE after a 0x42 takes its result from there. Characters sent
// the other way gather in typed. A test fills script before run, and with an empty one the first
// poll already gives the answer that ends the program.
class NirepTest : public ClientDouble {
 protected:
  std::deque<Step> script;
  std::string typed;  // what ARMRDCH was given
  uint16_t rdch_result = 0;
  uint16_t zembrin_result = 0;
  Step current;

  void SetUp() override {
    load_resident();
    answer = [this](pc::Regs& r) {
      switch (r.ax) {
        case client::ZEMBRIN:
          r.ax = zembrin_result;
          break;
        case client::ARMRDCH:
          // Recorded before the result is given, so a character that is refused still shows in
          // typed.
          typed += static_cast<char>(r.bl());
          r.ax = rdch_result;
          break;
        case client::ARMPOLL:
          // Once the script has run out, an answer no coprocessor gives ends the run.
          current = script.empty() ? Step{0x99} : script.front();
          if (!script.empty()) script.pop_front();
          r.ax = current.poll;
          break;
        case client::ARMWRCH:
          r.bx = current.result;
          r.ax = 0;
          break;
        case client::ARMSERVE:
          r.ax = current.poll == 0x42 ? current.result : 0;
          break;
        default:
          r.ax = 0xFFFF;
      }
    };
  }
};

TEST_F(NirepTest, AnyArgumentPrintsTheHelpAndLeavesTheResidentAlone) {
  const Outcome r = run(demos::nirep_program(), "x");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "nirep:  Requires no arguments.\n\n"
            "This program is a simple demonstration program of how to use ARMPOLL, \n"
            "ARMSERVE, ARMRDCH and ARMWRCH.  It simulates (in a very simple way) being\n"
            "connected.  The most obious deficiency of this demonstration is the lack\n"
            "of the VDU drivers.\n");
  // Not even ZEMBRIN is called: the arguments are checked before the first client call.
  EXPECT_TRUE(calls.empty());
}

// Text and white-space controls are shown; other controls and bytes from 80h are dropped.
TEST_F(NirepTest, ShowsOnlyTextAndWhiteSpace) {
  // The list type is spelled out because the values mix char and int. 08h stands among the
  // white-space controls but is dropped like 07h, while 20h and 7Eh are the two ends of the text
  // range that is shown.
  for (const uint16_t c :
       std::initializer_list<uint16_t>{'o', 'k', 0x07, 0x80, 0xFF, 0x7F, 0x00, 0x1B, 0x09, 0x0A,
                                       0x0B, 0x0C, 0x0D, 0x08, 0x20, 0x7E})
    script.push_back({0x46, c});
  const Outcome r = run(demos::nirep_program());
  // The newline before "nirep:" belongs to the message, and 99 is the 0x99 of the spent script,
  // printed in hex.
  EXPECT_EQ(r.out, "ok\t\n\v\f\r ~\nnirep:  Unknown return from ARMPOLL = 99\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(NirepTest, ServesRequestsAndPassesKeysUntilCtrlC) {
  // The steps in turn: an idle poll, a character to show, a serve that gives 0, and one that gives
  // 0x43, after which the program just polls again. Each 0x44 then asks for a key: the first
  // passes on 'y', and the second meets Ctrl-C and ends the run.
  script = {{0}, {0x46, '*'}, {0x42, 0}, {0x42, 0x43}, {0x42, 0x44}, {0x42, 0x44}};
  type("y\x03z");
  const Outcome r = run(demos::nirep_program());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "*");
  // The program itself sends "stdioon" and a newline before any key, and 'y' follows. Neither
  // Ctrl-C nor the 'z' behind it gets through.
  EXPECT_EQ(typed, "stdioon\ny");
  // The eight calls of 11 carry the eight characters of "stdioon\n". The list ends with ARMSERVE
  // because Ctrl-C stops the program before another ARMRDCH.
  EXPECT_EQ(functions(), (std::vector<uint16_t>{client::ZEMBRIN,
                                                11,
                                                11,
                                                11,
                                                11,
                                                11,
                                                11,
                                                11,
                                                11,
                                                client::ARMSERVE,
                                                client::ARMPOLL,
                                                client::ARMPOLL,
                                                client::ARMWRCH,
                                                client::ARMPOLL,
                                                client::ARMSERVE,
                                                client::ARMPOLL,
                                                client::ARMSERVE,
                                                client::ARMPOLL,
                                                client::ARMSERVE,
                                                client::ARMRDCH,
                                                client::ARMPOLL,
                                                client::ARMSERVE}));
}

TEST_F(NirepTest, FailuresEndWithTheirLineAndStatusOne) {
  zembrin_result = 0x21;
  Outcome r = run(demos::nirep_program());
  EXPECT_EQ(r.out, "nirep:  ZEMBRIN failed:  error number = 0x21\n");
  EXPECT_EQ(r.status, 1);

  // Cleared so that the second run gets past ZEMBRIN and fails at its first character instead.
  zembrin_result = 0;
  rdch_result = 0x61;
  r = run(demos::nirep_program());
  EXPECT_EQ(r.out, "\nnirep:  ARMRDCH failed.  Error = 61\n");
  EXPECT_EQ(r.status, 1);
  // One character only: the first refusal ends the run, and the earlier run stopped before sending
  // any.
  EXPECT_EQ(typed, "s");
}

}  // namespace
}  // namespace programs::testing
