// Client function 10 on the emulated card: the command runs on a freshly reset coprocessor
// from the library path, and a client then serves the program until it exits.
#include <gtest/gtest.h>

#include "resident/core/armint.h"
#include "resident/support/card_fixture.h"

namespace resident {
namespace {

struct ArmExecTest : testing::CardFixture {
  void SetUp() override {
    CardFixture::SetUp();
    host_mkdir("ARM");
    host_mkdir("ARM\\LIBRARY");
    ASSERT_EQ(call(client::ZEMBRIN).ax, kArmOk) << console->err;
  }
  // What the program prints, served one request at a time as a client does, until it exits.
  std::string serve_until_exit() {
    std::string out;
    for (int step = 0; step < 100000 && !z.core.exitonexit; ++step) {
      for (pc::Regs r = call(client::ARMWRCH); r.ax == kArmOk; r = call(client::ARMWRCH))
        out.push_back(static_cast<char>(r.bx));
      call(client::ARMSERVE);
    }
    return out;
  }
};

TEST_F(ArmExecTest, RunsAProgramFromTheLibraryOnAFreshCoprocessor) {
  install_program(COPRO_HELLO_BINARY, "ARM\\LIBRARY\\HELLO.AXE");
  EXPECT_EQ(call(client::ARMEXEC, "HELLO world").ax, kArmOk) << console->out;
  const std::string out = serve_until_exit();
  EXPECT_NE(out.find("Hello from the ARM coprocessor."), std::string::npos) << out;
  EXPECT_NE(out.find("Command line: HELLO world"), std::string::npos) << out;
  EXPECT_EQ(z.core.ints_grabbed, 0);
  EXPECT_EQ(z.core.tubestate, kTubeIdle);
}

TEST_F(ArmExecTest, CommandFilesAndMissingNamesFailTheCommandButNotTheLink) {
  host_write("ARM\\LIBRARY\\SCRIPT.AXM", "HELLO\r");
  for (const char* text : {"SCRIPT", "NOSUCH"}) {
    EXPECT_EQ(call(client::ARMEXEC, text).ax, kArmCommandFailed) << text;
    EXPECT_EQ(z.oscalls.exec_handle, 0) << text;
    EXPECT_EQ(z.core.tubestate, kTubeIdle) << text;
  }
  // The coprocessor is back at its prompt: the next run works.
  install_program(COPRO_HELLO_BINARY, "ARM\\LIBRARY\\HELLO.AXE");
  EXPECT_EQ(call(client::ARMEXEC, "HELLO").ax, kArmOk);
}

}  // namespace
}  // namespace resident
