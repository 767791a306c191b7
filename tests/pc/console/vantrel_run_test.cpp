// The vantrel binary run as a user runs it: from a script, and in a terminal (tmux).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "programs/support/arm_image.h"
#include "support/command.h"
#include "support/tmux.h"

namespace {

using Result = testing_support::CommandResult;

Result run(const std::string& cmd) {
  return testing_support::run_command(cmd);
}

// Each test process gets a user folder of its own, so runs never share (or touch) a real one.
const std::string kVantrel = "VANTREL_HOME=" + ::testing::TempDir() + "vantrel-home-" +
                             std::to_string(getpid()) + " " + VANTREL_BINARY;

TEST(VantrelRunTest, ExitCommandPowersOffWithStatusZero) {
  EXPECT_EQ(run(kVantrel + " --card none -c EXIT </dev/null 2>&1").status, 0);
}

TEST(VantrelRunTest, UnknownCommandFailsWithTheDosMessage) {
  const Result r = run(kVantrel + " --card none --plain -c NOSUCH </dev/null 2>&1");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("Bad command or file name"), std::string::npos) << r.out;
}

TEST(VantrelRunTest, PipedSessionEndsWhenTheInputDoes) {
  const std::string dump = ::testing::TempDir() + "run_dump.txt";
  const Result r =
      run("printf 'NOSUCH\\r\\n' | " + kVantrel + " --card none --screen-dump " + dump + " 2>&1");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Bad command or file name"), std::string::npos) << r.out;
  const Result d = run("cat " + dump);
  EXPECT_EQ(d.out.substr(0, 4), "C:\\>");
  EXPECT_EQ(d.out.substr(d.out.size() - 5), "----\n");
  std::remove(dump.c_str());
}

// Keys piped in all at once still reach the program that waits for them: NIREP types HELLO
// into the coprocessor and ends on the Ctrl+C that follows, with status 1.
TEST(VantrelRunTest, PipedKeysReachNirepAndCtrlCEndsIt) {
  const Result r = run("printf 'HELLO\\r\\003' | " + kVantrel +
                       " --plain --virtual-clock -c ZEMBRIN -c NIREP 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Hello from the ARM coprocessor."), std::string::npos) << r.out;
}

// The coprocessor's programs travel inside vantrel: a copy run from anywhere fills the library
// of a C: made earlier (here with nothing in it) and runs HELLO from there; a file the user
// changed there is kept, and the user told.
TEST(VantrelRunTest, TheShippedProgramsComeWithTheBinaryWhereverItRuns) {
  const std::string dir = ::testing::TempDir() + "vantrel-moved-" + std::to_string(getpid());
  const std::string library = dir + "/home/C/ARM/LIBRARY";
  ASSERT_EQ(run("rm -rf " + dir + " && mkdir -p " + library + " && cp " VANTREL_BINARY " " + dir +
                "/vantrel")
                .status,
            0);
  const std::string moved =
      "VANTREL_HOME=" + dir + "/home " + dir + "/vantrel --plain --virtual-clock";
  const Result r = run(moved + " -c ZEMBRIN -c 'ARM -x HELLO moved' </dev/null 2>&1");
  EXPECT_NE(r.out.find("Command line: HELLO moved"), std::string::npos) << r.out;
  ASSERT_EQ(run("printf mine > " + library + "/HELLO.AXE").status, 0);
  const Result again = run(moved + " -c EXIT </dev/null 2>&1 >/dev/null");
  EXPECT_NE(again.out.find("C:\\ARM\\LIBRARY\\HELLO.AXE is yours; vantrel's own was not installed"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(run("cat " + library + "/HELLO.AXE").out, "mine");
  run("rm -rf " + dir);
}

TEST(VantrelRunTest, UnwritableScreenDumpIsRefused) {
  const Result r = run(kVantrel + " --screen-dump /nonexistent/dir/dump.txt -c EXIT 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("/nonexistent/dir/dump.txt"), std::string::npos) << r.out;
}

TEST(VantrelRunTest, APrinterThatCannotBeBoundIsRefused) {
  const std::string folder = ::testing::TempDir();
  const Result r = run(kVantrel + " --card none --prn " + folder + " -c EXIT 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "vantrel: cannot bind PRN to " + folder + "\n");
}

TEST(VantrelRunTest, TheTraceShowsTheCardsBanner) {
  const std::string trace = ::testing::TempDir() + "run_trace.txt";
  const Result r =
      run(kVantrel + " --plain --virtual-clock --trace " + trace + " -c ZEMBRIN </dev/null 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  const Result t = run("cat " + trace);
  EXPECT_NE(t.out.find(" r1 output \"Vantrel ARM Coprocessor 4096K\\x0D\\x0A\"\n"),
            std::string::npos)
      << t.out;
}

// In tmux: the prompt appears on the terminal console, and after EXIT the last screen stays
// readable in the terminal.
using TmuxTest = testing_support::TmuxTest;

TEST_F(TmuxTest, PromptAppearsAndTheLastScreenStaysAfterExit) {
  ASSERT_TRUE(start(kVantrel + " --card none"));
  ASSERT_TRUE(wait_for("C:\\>")) << last_;
  tmux("send-keys -t t NOSUCH Enter");
  ASSERT_TRUE(wait_for("Bad command or file name")) << last_;
  tmux("send-keys -t t EXIT Enter");
  ASSERT_TRUE(wait_for("1", "#{pane_dead}")) << last_;
  // EXIT switches off with the last program's status.
  EXPECT_EQ(run("cat " + status_file()).out, "1\n");
  const Result screen = tmux("capture-pane -p -S - -t t");
  EXPECT_NE(screen.out.find("C:\\>NOSUCH"), std::string::npos) << screen.out;
  EXPECT_NE(screen.out.find("Bad command or file name"), std::string::npos) << screen.out;
}

// In a terminal too, a coprocessor program's last line is on the coprocessor's screen when
// ARM -x returns: each run is followed by a reset, which throws away whatever register 1 still
// held, and the screen ARM shows at the end must have every run's line. The loop counts put
// the exits in different places of the card's slices.
TEST_F(TmuxTest, EveryRunsLastLineIsOnTheCoprocessorsScreenWhenArmReturns) {
  const std::string drive = socket_ + ".c";
  ASSERT_EQ(run("rm -rf " + drive + " && mkdir -p " + drive).status, 0);
  const uint32_t counts[] = {1000, 2100, 3000, 3900};
  for (size_t i = 0; i < std::size(counts); ++i) {
    const std::vector<uint8_t> image = programs::testing::ArmImage{}
                                           .burn(counts[i])
                                           .print("burned " + std::to_string(counts[i]) + "\r\n")
                                           .exit()
                                           .bytes();
    std::ofstream(drive + "/BURN" + std::to_string(i) + ".AXE", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  }
  ASSERT_TRUE(start(kVantrel + " --virtual-clock --drive C=" + drive + " -a ZEMBRIN"));
  // Each command is typed once the DOS prompt is back: keys typed earlier would go to the
  // coprocessor.
  size_t prompts = 1;
  const auto command = [&](const std::string& line) {
    for (int tries = 0; tries < 3000; ++tries) {
      last_ = tmux("capture-pane -p -t t").out;
      size_t seen = 0;
      for (size_t at = last_.find("C:\\>"); at != std::string::npos;
           at = last_.find("C:\\>", at + 1))
        ++seen;
      if (seen >= prompts) break;
    }
    tmux("send-keys -t t '" + line + "' Enter");
    ++prompts;
  };
  for (size_t i = 0; i < std::size(counts); ++i) {
    command("ARM -x BURN" + std::to_string(i));
    command("ARM -r -e");
  }
  command("ARM");
  ASSERT_TRUE(wait_for("*BURN3")) << last_;
  for (const uint32_t count : counts)
    EXPECT_TRUE(wait_for("burned " + std::to_string(count))) << last_;
  run("rm -rf " + drive);
}

}  // namespace
