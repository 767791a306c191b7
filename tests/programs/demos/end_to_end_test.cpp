// The demonstration programs and the coprocessor's Dhrystone on the whole machine: ZEMBRIN
// loaded, the emulated card running the partners from C:\ARM\LIBRARY\.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>

#include "programs/support/card_pc_fixture.h"

namespace programs::testing {
namespace {

using EndToEndTest = CardPcFixture;

TEST_F(EndToEndTest, KovapSwapsItsTextWithKovaa) {
  load_zembrin();
  const Outcome r = run(demos::kovap_program(), "abc def");
  EXPECT_EQ(r.out,
            "kovap: Main of kovap.exe entered.\n"
            "kovap: Reset,  load and execute program 'kovaa' in ARM\n"
            "kovap: ARMEXEC succeeded\n"
            "kovap: Send block of data to ARM.  Size = 8\n"
            "kovap: Block is the string = 'abc def'\n"
            "kovap: Send complete.\n"
            "kovap: Receive string back from ARM\n"
            "kovap: Number of bytes recieved 1b\n"
            "kovap: Receive buffer contents = '8 bytes, reversed: fed cba'\n"
            "kovap: Exiting.\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(EndToEndTest, LumepCompletesTheHandshakeWithLumea) {
  load_zembrin();
  const Outcome r = run(demos::lumep_program(), "hello");
  // How often lumep looks before lumea has answered depends on the two processors' pace.
  const std::string out = std::regex_replace(r.out, std::regex("lumep: Waiting for ARM.\n"), "");
  const std::regex expected(
      "lumep: Main of lumep.exe entered.\n"
      "lumep: Reset,  load and execute program 'lumea' in ARM\n"
      "lumep: ARMEXEC succeeded\n"
      "lumep: ARMSERV succeeded\n"
      "lumep: Receiving address from ARM.\n"
      "lumep: Receive succeeded. ARM address = 0x[0-9a-f]+\n"
      "lumep: Block is the string = 'hello'\n"
      "lumep: Send complete.\n"
      "lumep: Signal to ARM that the data is ready.\n"
      "lumep: Receive string back from ARM\n"
      "lumep: Receive buffer contents = '6 bytes, reversed: olleh'\n"
      "lumep: Signal to ARM that the data has been taken.\n"
      "lumep: Exiting.\n");
  EXPECT_TRUE(std::regex_match(out, expected)) << r.out;
  EXPECT_EQ(r.status, 0);
}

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

// The keys a client's serving takes from the keyboard (the Return of a line typed ahead)
// while the DOS screen is live leave that screen's cursor where the client's output left it:
// each line goes below the last and nothing overwrites what ZEMBRIN showed.
struct TypeAheadTest : EndToEndTest {
  void expect_lines_follow(const pc::ProgramSpec& spec, const std::string& tail,
                           const std::string& ahead, const std::string& later,
                           const std::string& lines) {
    load_zembrin();
    const std::vector<std::string> banner = screen_rows();
    const size_t banner_rows = banner.size() - std::count(banner.begin(), banner.end(), "");
    type_ahead(ahead);
    type(later);
    run(spec, tail);
    const std::vector<std::string> rows = screen_rows();
    for (size_t i = 0; i < banner_rows; ++i) EXPECT_EQ(rows[i], banner[i]) << i;
    std::string shown;
    for (const std::string& row : rows) shown += row + "\n";
    EXPECT_NE(shown.find(lines), std::string::npos) << shown;
  }
};

TEST_F(TypeAheadTest, NirepWithALineTypedAhead) {
  expect_lines_follow(demos::nirep_program(), "", "HELLO\r", "\x03",
                      "*HELLO\nHello from the ARM coprocessor.\nCommand line: HELLO\n*");
}

TEST_F(TypeAheadTest, KovapWithDirTypedAhead) {
  expect_lines_follow(demos::kovap_program(), "abc", "DIR\r", "",
                      "kovap: Receive buffer contents = '4 bytes, reversed: cba'\n"
                      "kovap: Exiting.\n");
}

// The seconds and the rate of a Dhrystone run of that many passes, as its two lines give them;
// {0, 0} (and a failure) when they are not there.
std::pair<long, long> timed_result(const std::string& out, long passes) {
  std::smatch m;
  const std::regex lines("Dhrystone\\(1\\.1\\) time for " + std::to_string(passes) +
                         " passes = (\\d+)\nThis machine benchmarks at (\\d+) dhrystones/second\n");
  if (!std::regex_search(out, m, lines)) {
    ADD_FAILURE() << out;
    return {0, 0};
  }
  return {std::stol(m[1]), std::stol(m[2])};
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
  const auto [seconds, rate] = timed_result(timed.out, 50000);
  ASSERT_GT(seconds, 0);
  EXPECT_LT(seconds, 1000);
  EXPECT_EQ(rate, 50000 / seconds);
}

// DHRY takes a pass count, so that a fast card runs long enough for its seconds clock; a count
// that is not a whole number from 1 up is refused before anything runs.
TEST_F(EndToEndTest, DhryOnTheCoprocessorTakesAPassCount) {
  load_zembrin();
  set_clock_step(1'000'000);
  const Outcome counted = run(arm::arm_program(), "-X DHRY 60000");
  const auto [seconds, rate] = timed_result(counted.out, 60000);
  ASSERT_GT(seconds, 0);
  EXPECT_EQ(rate, 60000 / seconds);

  for (const char* bad :
       {"DHRY 0", "DHRY x", "DHRY 12x", "DHRY 99999999999", "DHRY 2147483648", "DHRY 5 6"}) {
    const Outcome refused = run(arm::arm_program(), std::string("-X ") + bad);
    EXPECT_NE(refused.out.find("Syntax: DHRY [passes]"), std::string::npos) << bad;
    EXPECT_EQ(refused.out.find("Dhrystone(1.1)"), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace programs::testing
