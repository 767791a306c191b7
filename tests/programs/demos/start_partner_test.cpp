// KOVAP and LUMEP start their partner the same way: a failed start or first serve ends the run.
#include <gtest/gtest.h>

#include "demos/demos.h"
#include "programs/demos/client_double.h"

namespace programs::testing {
namespace {

// Makes one client function fail at a time, ARMEXEC or ARMSERVE, and checks that KOVAP and LUMEP
// print the matching line and stop with status 1. Each case names the program, the function that
// fails, its result and the output expected from the start onwards.
class StartPartnerTest : public ClientDouble {};

TEST_F(StartPartnerTest, FailedStartOrServeEndsWithStatusOne) {
  struct Case {
    pc::ProgramSpec spec;
    uint16_t failing;
    uint16_t result;
    const char* tail;  // the output from the start on
  } cases[] = {
      {demos::kovap_program(), client::ARMEXEC, 0x52,
       "kovap: Reset,  load and execute program 'kovaa' in ARM\n"
       "kovap: ARMEXEC failed:  error number = 0x52\n"
       "The program kovaa.ax1 must be in the ARM's library path.\n"},
      {demos::kovap_program(), client::ARMSERVE, 0x43,
       "kovap: Reset,  load and execute program 'kovaa' in ARM\n"
       "kovap: ARMEXEC succeeded\n"
       "kovap: ARMSERV failed:  error number = 0x43\n"},
      {demos::lumep_program(), client::ARMEXEC, 0x51,
       "lumep: Reset,  load and execute program 'lumea' in ARM\n"
       "lumep: ARMEXEC failed:  error number = 0x51\n"
       "The program lumea.ax1 must be in the ARM's library path\n"},
      {demos::lumep_program(), client::ARMSERVE, 0x41,
       "lumep: Reset,  load and execute program 'lumea' in ARM\n"
       "lumep: ARMEXEC succeeded\n"
       "lumep: ARMSERV failed:  error number = 0x41\n"},
  };
  load_resident();
  for (const Case& c : cases) {
    // Every function but the failing one gives 0, so in the ARMSERVE cases ARMEXEC succeeds first.
    answer = [&c](pc::Regs& r) { r.ax = r.ax == c.failing ? c.result : 0; };
    // calls would otherwise still begin with an earlier case's ARMEXEC, and the check of the
    // partner's name below would read that one.
    calls.clear();
    const Outcome r = run(c.spec, "x");
    EXPECT_EQ(r.status, 1) << c.tail;
    // Steps back over the five letters of "kovap" or "lumep", which leaves out the greeting.
    EXPECT_EQ(r.out.substr(r.out.find(": Reset") - 5), c.tail);
    EXPECT_EQ(text_at(calls.at(0)), c.spec.name == "KOVAP" ? "kovaa" : "lumea");
  }
}

}  // namespace
}  // namespace programs::testing
