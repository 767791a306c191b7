// The demonstration programs and the coprocessor's Dhrystone on the whole machine: ZEMBRIN
// loaded, the emulated card running the partners from C:\ARM\LIBRARY\.
#include <gtest/gtest.h>

#include <regex>

#include "programs/support/card_pc_fixture.h"

namespace programs::testing {
namespace {

class EndToEndTest : public CardPcFixture {};

// The coprocessor's supervisor gets "stdioon", then the typed line runs HELLO; Ctrl+C ends.
// Only text reaches the PC's screen, line ends as the coprocessor sends them.
TEST_F(EndToEndTest, NirepShowsTheCoprocessorAndEndsOnCtrlC) {
  type("HELLO\r\x03");
  load_zembrin();
  const Outcome r = run(demos::nirep_program());
  const std::string tail =
      "*stdioon\n\r*HELLO\n\rHello from the ARM coprocessor.\n\rCommand line: HELLO\n\r*";
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  EXPECT_EQ(r.status, 1);
}

// DHRY.AXE on the coprocessor prints the PC benchmark's two lines; on a clock that moves with
// every port access the passes take whole seconds of the coprocessor's clock.
TEST_F(EndToEndTest, DhryOnTheCoprocessorPrintsTheSameTwoLines) {
  load_zembrin();
  const Outcome stopped = run(arm::arm_program(), "-X DHRY");
  EXPECT_NE(stopped.out.find("Dhrystone(1.1) time for 50000 passes = 0\n"
                             "This machine benchmarks at more than 50000 dhrystones/second\n"),
            std::string::npos)
      << stopped.out;

  set_clock_step(1'000'000);
  const Outcome timed = run(arm::arm_program(), "-X DHRY");
  std::smatch m;
  ASSERT_TRUE(
      std::regex_search(timed.out, m,
                        std::regex("Dhrystone\\(1\\.1\\) time for 50000 passes = (\\d+)\n"
                                   "This machine benchmarks at (\\d+) dhrystones/second\n")))
      << timed.out;
  const long seconds = std::stol(m[1]);
  EXPECT_GT(seconds, 0);
  EXPECT_LT(seconds, 1000);
  EXPECT_EQ(std::stol(m[2]), 50000 / seconds);
}

}  // namespace
}  // namespace programs::testing
