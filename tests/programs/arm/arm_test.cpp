/*
 * ARM's command line is run on an emulated PC to see which client calls it makes, in what order,
 * and what text and exit status come back. The handler on INT 64h logs each call and answers from
 * fail_fn and line_status, which a test sets before run(). Calls and console text pile up from run
 * to run, so a test that compares them again clears them first.
 */
#include "arm/arm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/client.h"
#include "pc/pc.h"

namespace arm {
namespace {

struct CapturingConsole : pc::Console {
  std::string out, err;
  void con_write(int handle, std::string_view bytes) override {
    (handle == 2 ? err : out).append(bytes);
  }
};

// A stand-in resident on INT 64h that records each call's function and DS:DX text.
struct ArmTest : ::testing::Test {
  struct Call {
    uint16_t fn;
    std::string text;
    bool operator==(const Call&) const = default;
  };
  static constexpr uint16_t kStub = 0x9000;

  ArmTest() {
    pc.machine().attach({kStub, 0}, [this](pc::Regs& r) {
      // Logged before the answer is written, because AX carries the function number in and the
      // result out.
      calls.push_back({r.ax, pc.machine().mem().read_string(r.ds, r.dx, 300)});
      if (r.ax == client::ARMRUN) r.bx = line_status;
      r.ax = r.ax == fail_fn ? 0x21 : 0;
    });
    pc.machine().set_vector(client::kArmInt, {kStub, 0});
    client::setrrsig(pc.machine());
  }
  int run(const std::string& tail) { return pc.run(arm_program(), tail); }

  // The Pc owns the console; this plain pointer only keeps it readable. It must be declared before
  // pc, whose initialiser takes it over.
  CapturingConsole* console = new CapturingConsole();
  pc::Pc pc{std::make_unique<pc::VirtualClock>(), std::unique_ptr<pc::Console>(console)};
  std::vector<Call> calls;
  // Matches no function number used here, so by default the calls succeed.
  uint16_t fail_fn = 0xFFFF;
  uint16_t line_status = 0;  // what function 7 reports for the line, in BX
};

TEST_F(ArmTest, OptionsBecomeClientCalls) {
  struct Case {
    std::string tail;
    std::vector<Call> calls;
  };
  // The first word that is not an option starts the command, so "cat -x" is passed on whole. Runs
  // of spaces shrink to one, a newline is added, and the same text goes with each call of the
  // line, as the 0, 3, 2 row shows.
  const Case cases[] = {
      {"", {{1, ""}}},
      {" -i -e", {{0, ""}}},
      {" -I -E", {{0, ""}}},
      {" -r", {{3, ""}, {1, ""}}},
      {" -e stdiooff!M", {{4, "stdiooff!M\n"}}},
      {" -x", {{7, ""}}},
      {" -x -e cat", {{7, "cat\n"}}},
      {" cat -x", {{2, "cat -x\n"}}},
      {" -i -r  *cat   fred ", {{0, "*cat fred\n"}, {3, "*cat fred\n"}, {2, "*cat fred\n"}}},
      {" -e", {}},
  };
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_EQ(run(c.tail), 0) << c.tail;
    EXPECT_EQ(calls, c.calls) << c.tail;
  }
  EXPECT_EQ(console->err, "");
}

TEST_F(ArmTest, AFailedInitialisationOrResetStopsTheCalls) {
  fail_fn = 0;
  run(" -i -r cat");
  EXPECT_EQ(calls, (std::vector<Call>{{0, "cat\n"}}));
  calls.clear();
  fail_fn = 3;
  run(" -i -r");
  EXPECT_EQ(calls, (std::vector<Call>{{0, ""}, {3, ""}}));
}

// A script reads ARM's exit status: for -x the line's own, else whether the calls succeeded.
TEST_F(ArmTest, TheExitStatusTellsFailureFromSuccess) {
  struct Case {
    const char* tail;
    uint16_t fail_fn, line_status;
    int status;
  };
  // Only -x passes the line's own status on, 42 included; a plain "cat" ignores the 5 in BX. A
  // failed call gives 1 even where line_status is 0.
  const Case cases[] = {
      {" -x prog", 0xFFFF, 0, 0}, {" -x prog", 0xFFFF, 1, 1}, {" -x prog", 0xFFFF, 42, 42},
      {" -x prog", 7, 0, 1},      {" -i -x prog", 0, 0, 1},   {" -r", 3, 0, 1},
      {" cat", 0xFFFF, 5, 0},     {" cat", 2, 0, 1},          {" -q", 0xFFFF, 0, 1},
  };
  for (const Case& c : cases) {
    fail_fn = c.fail_fn;
    line_status = c.line_status;
    EXPECT_EQ(run(c.tail), c.status) << c.tail << " " << c.fail_fn << " " << c.line_status;
  }
}

TEST_F(ArmTest, UsageAndUnknownOptions) {
  run(" -h");
  const std::string usage = console->out;
  EXPECT_EQ(usage.rfind("ARM-PC Interface Software: Version 0.4k 14th August 1987\n\nUsage:\n", 0),
            0u);
  EXPECT_NE(usage.find("    -help        - synonym for -h.\n"), std::string::npos);
  EXPECT_NE(usage.find("(!! passes a !)\n*   When in the ARM world pressing <ctrl esc> will cause "
                       "an exit to dos.\n"),
            std::string::npos);
  console->out.clear();
  run(" -HeLp cat");
  EXPECT_EQ(console->out, usage);

  // With " -i -q" the valid -i must not be called either, which the empty call list below
  // confirms.
  for (const std::string tail : {" -q", " -i -q", " -ie"}) {
    console->out.clear();
    console->err.clear();
    run(tail);
    EXPECT_EQ(console->err, "Unknown option.\n\n") << tail;
    EXPECT_EQ(console->out, usage) << tail;
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(ArmTest, WithoutTheResidentNothingIsCalled) {
  pc::Regs r;
  // AH 25h sets a vector, here 65h. INT 64h still answers, so the empty call list shows that ARM
  // goes by the signature.
  r.ax = 0x2565;
  pc.machine().int86(0x21, r);  // the signature gone
  run(" -i");
  EXPECT_EQ(console->err,
            "The ram resident part of the software has not been loaded.\n"
            "Type ZEMBRIN to load it.\n");
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace arm
