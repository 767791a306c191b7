// DHRYSTONE run as a program of the emulated PC, timed by the PC's own DOS clock.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "bench/dhrystone.h"
#include "programs/support/pc_fixture.h"

namespace programs::testing {
namespace {

class DhrystonePcTest : public PcFixture {};

// The virtual clock stands still while the passes run: by the PC's reckoning they took no
// time at all.
TEST_F(DhrystonePcTest, PrintsItsTwoLinesOnThePc) {
  const Outcome r = run(bench::dhrystone_program());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Dhrystone(1.1) time for 50000 passes = 0\n"
            "This machine benchmarks at more than 50000 dhrystones/second\n");
}

// The seconds come from DOS's date and time, both counted: across midnight too. DOS keeps time
// in timer ticks, so a reading may lag by the fraction of a second a tick leaves.
TEST_F(DhrystonePcTest, SecondsClockFollowsTheDosDateAndTime) {
  std::vector<long> seen;
  const pc::ProgramSpec probe{"PROBE", 0x100, 0x1000, [&](pc::Process& p) {
                                seen.push_back(bench::dos_time_seconds(p));
                                clock->advance(13 * 3600 * 1'000'000'000ULL + 3'725'000'000'000ULL);
                                seen.push_back(bench::dos_time_seconds(p));
                                return 0;
                              }};
  run(probe);
  std::tm start{};
  start.tm_year = 126;
  start.tm_mday = 1;
  start.tm_hour = 12;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0], static_cast<long>(timegm(&start)), 1);
  EXPECT_NEAR(seen[1] - seen[0], 13L * 3600 + 3725, 1);
}

}  // namespace
}  // namespace programs::testing
