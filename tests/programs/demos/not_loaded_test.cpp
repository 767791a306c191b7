// Without the resident, each demonstration program says so and ends with status 1.
#include <gtest/gtest.h>

#include "demos/demos.h"
#include "programs/support/pc_fixture.h"

namespace programs::testing {
namespace {

// Runs the three demonstration programs on a PC where no resident has been loaded and compares
// their whole output, so anything printed after the message would fail the test. KOVAP and LUMEP
// greet first, while NIREP prints the message alone.
class NotLoadedTest : public PcFixture {};

TEST_F(NotLoadedTest, EachProgramSaysTheResidentIsMissing) {
  struct Case {
    pc::ProgramSpec spec;
    const char* out;
  } cases[] = {
      {demos::kovap_program(),
       "kovap: Main of kovap.exe entered.\n"
       "kovap:  ARM interface sortware is not loaded.  Use zembrin.\n"},
      {demos::lumep_program(),
       "lumep: Main of lumep.exe entered.\n"
       "ARM interface sortware is not loaded.  Use zembrin.\n"},
      {demos::nirep_program(), "nirep:  ARM interface sortware is not loaded.  Use zembrin.\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.spec);
    EXPECT_EQ(r.status, 1) << c.spec.name;
    // The wording differs from program to program: LUMEP's line carries no name in front.
    EXPECT_EQ(r.out, c.out);
  }
}

}  // namespace
}  // namespace programs::testing
