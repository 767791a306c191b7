/*
 * The benchmark's two result lines are checked against scripted clock readings, so the speed of
 * the host does not matter. The benchmark gets a dhry_env with a clock callback, a print callback
 * and a context pointer to a Script, which hands out the next time and gathers the printed lines.
 * A reading beyond the end of the script throws from at().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/dhry.h"

namespace {

// A seconds clock that answers from a script: start and end of the empty loop, then of the
// measured passes.
struct Script {
  std::vector<long> times;
  size_t next = 0;
  std::string out;
};

std::string run_with(std::vector<long> times) {
  Script s{std::move(times)};
  const dhry_env env{[](void* c) {
                       auto* s = static_cast<Script*>(c);
                       return s->times.at(s->next++);
                     },
                     [](void* c, const char* line) { static_cast<Script*>(c)->out += line; }, &s};
  dhry_run(&env);
  // Catches a run that reads the clock fewer than four times, which at() cannot.
  EXPECT_EQ(s.next, 4u);
  return s.out;
}

// The time is the measured span less the empty loop's: (22 - 10) - (2 - 0) = 10 in the last case.
// The rate drops its fraction, so 50000 / 7 gives 7142.
TEST(DhrystoneTest, RateIsPassesOverBenchmarkTimeTruncated) {
  struct Case {
    std::vector<long> times;
    const char* expected;
  } cases[] = {
      {{100, 100, 200, 210},
       "Dhrystone(1.1) time for 50000 passes = 10\n"
       "This machine benchmarks at 5000 dhrystones/second\n"},
      {{0, 0, 50, 57},
       "Dhrystone(1.1) time for 50000 passes = 7\n"
       "This machine benchmarks at 7142 dhrystones/second\n"},
      // The loop overhead is taken off the measured time.
      {{0, 2, 10, 22},
       "Dhrystone(1.1) time for 50000 passes = 10\n"
       "This machine benchmarks at 5000 dhrystones/second\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_with(c.times), c.expected);
}

TEST(DhrystoneTest, AnotherPassCountIsRunAndReported) {
  Script s{{0, 0, 100, 104}};
  const dhry_env env{[](void* c) {
                       auto* s = static_cast<Script*>(c);
                       return s->times.at(s->next++);
                     },
                     [](void* c, const char* line) { static_cast<Script*>(c)->out += line; }, &s};
  dhry_run_passes(&env, 3000);
  EXPECT_EQ(s.out,
            "Dhrystone(1.1) time for 3000 passes = 4\n"
            "This machine benchmarks at 750 dhrystones/second\n");
}

TEST(DhrystoneTest, ZeroOrNegativeTimeNeverDivides) {
  const char* expected =
      "Dhrystone(1.1) time for 50000 passes = 0\n"
      "This machine benchmarks at more than 50000 dhrystones/second\n";
  // Both spans are 0 here; below, (9 - 9) - (6 - 5) = -1 is printed as it stands, with the same
  // "more than" line.
  EXPECT_EQ(run_with({5, 5, 9, 9}), expected);
  // An overhead reading larger than the measured run.
  EXPECT_EQ(run_with({5, 6, 9, 9}),
            "Dhrystone(1.1) time for 50000 passes = -1\n"
            "This machine benchmarks at more than 50000 dhrystones/second\n");
}

}  // namespace
