// ARM -x on the whole machine: the coprocessor's programs run from C:, and what ARM leaves
// behind when the line has finished.
#include <gtest/gtest.h>

#include <string>

#include "card/card.h"
#include "programs/support/arm_image.h"
#include "programs/support/card_pc_fixture.h"

namespace programs::testing {
namespace {

using ArmRunTest = CardPcFixture;

// A program that prints and exits at once leaves its text on register 1 just before its exit
// request; which lockstep slice the exit falls in decides whether the PC reads the request
// while the text still waits. Swept in steps finer than a slice across several slices, every
// run must have drawn its text on the coprocessor's screen before ARM returns (the plain
// console echoes what is drawn), leaving nothing on register 1 for a later call or a reset to
// show out of place or lose.
TEST_F(ArmRunTest, TheLastLineOfAProgramIsShownWhereverItsExitFalls) {
  load_zembrin();
  constexpr uint32_t kStep = 97;  // loop counts; two instructions each, well under a slice
  constexpr uint32_t kEnd = 4 * card::os::Os::kSlice;
  for (uint32_t count = 1; count < kEnd; count += kStep) {
    const std::string line = "burned " + std::to_string(count) + "\r\n";
    put_file("BURN.AXE", ArmImage{}.burn(count).print(line).exit().bytes());
    const Outcome r = run(arm::arm_program(), "-x BURN");
    EXPECT_NE(r.out.find("burned " + std::to_string(count) + "\n"), std::string::npos)
        << "after " << count << " turns of the loop:\n"
        << r.out;
    EXPECT_EQ(card().registers().r1_waiting(), 0u) << count;
  }
}

}  // namespace
}  // namespace programs::testing
