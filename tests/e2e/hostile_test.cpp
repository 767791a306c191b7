// A coprocessor program that points every vector of the PC but 64h and 65h elsewhere with
// OSWORD 6 (VECTORS.AXE), run as a user runs it: the user can still get out. Piped, the run
// ends once the PC can only wait; in a terminal, Ctrl+] q ends it while the program runs on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/command.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

class HostileRun : public testing_support::TmuxTest {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("vantrel-hostile-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "C");
    fs::copy_file(VECTORS_BINARY, root_ / "C" / "VECTORS.AXE");
    TmuxTest::SetUp();
  }
  void TearDown() override {
    TmuxTest::TearDown();
    fs::remove_all(root_);
  }
  // vantrel on the drive of VECTORS.AXE, with `before` put in front of the binary.
  std::string vantrel(const std::string& before = "") const {
    return "VANTREL_HOME=" + (root_ / "home").string() + " " + before + VANTREL_BINARY +
           " --drive C=" + (root_ / "C").string();
  }
  fs::path root_;
};

// The supervisor waits for the next line through vectors that lead nowhere; the input has
// ended and nothing moves, so the PC switches itself off as it does when the input ends inside
// a program. (The timeout only stops a failure.)
TEST_F(HostileRun, APipedRunEndsOnceThePcCanOnlyWait) {
  const testing_support::CommandResult r =
      testing_support::run_command("printf 'VECTORS\\r' | " + vantrel("timeout 60 ") +
                                   " --plain --virtual-clock -c ZEMBRIN -c ARM 2>&1 >/dev/null");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("the input ended while ARM was still running"), std::string::npos) << r.out;
}

// The program loops on the card for ever; the prefix key still powers the PC off, also with an
// Escape typed just before it.
TEST_F(HostileRun, CtrlBracketQEndsItInATerminal) {
  for (const char* keys : {"C-] q", "Escape C-] q"}) {
    SCOPED_TRACE(keys);
    ASSERT_TRUE(start(vantrel() + " -a ZEMBRIN -a ARM"));
    ASSERT_TRUE(wait_for("*")) << last_;  // the supervisor's prompt
    tmux("send-keys -t t 'VECTORS LOOP' Enter");
    ASSERT_TRUE(wait_for("*VECTORS LOOP")) << last_;
    tmux(std::string("send-keys -t t ") + keys);
    ASSERT_TRUE(wait_for("1", "#{pane_dead}")) << last_;
    EXPECT_EQ(testing_support::run_command("cat " + status_file()).out, "0\n");
    tmux("kill-server");
  }
}

}  // namespace
