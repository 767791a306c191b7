// OSTEST.AXE run as a user runs it: vantrel with the card, ZEMBRIN loaded from the DOS prompt,
// then ARM -x OSTEST on a drive of its own. Every check it makes must pass, every group must
// have run, and it must leave the drive as it found it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "support/command.h"

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& cmd) {
  return testing_support::run_command(cmd).out;
}

class OstestRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("vantrel-ostest-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "C");
    fs::copy_file(OSTEST_BINARY, root_ / "C" / "OSTEST.AXE");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The session's output: the DOS prompt's commands, the card's banner, OSTEST's lines.
  std::string session(const std::string& groups = "", const std::string& zone = "") {
    return run((zone.empty() ? "" : "TZ=" + zone + " ") +
               "VANTREL_HOME=" + (root_ / "home").string() + " " + VANTREL_BINARY +
               " --plain --virtual-clock --drive C=" + (root_ / "C").string() +
               " -c ZEMBRIN -c 'ARM -x OSTEST" + groups + "' </dev/null 2>&1");
  }

  fs::path root_;
};

TEST_F(OstestRun, EveryCheckPassesInEveryGroupAndTheDriveIsLeftClean) {
  const std::string out = session();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("(\\d+) passed, (\\d+) failed"))) << out;
  EXPECT_EQ(m[2].str(), "0") << out;
  EXPECT_GT(std::stoi(m[1].str()), 200) << out;
  EXPECT_EQ(out.find("FAIL "), std::string::npos) << out;
  for (const char* group :
       {"OSBYTE", "OSWORD", "STREAMS", "OSFILE", "OSGBPB", "OSCLI", "ESCAPE", "HANDLERS"})
    EXPECT_NE(out.find(std::string("ok   ") + group + ": "), std::string::npos) << group;
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(root_ / "C"))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"OSTEST.AXE"});
}

TEST_F(OstestRun, GroupsNamedOnTheCommandLineRunAlone) {
  // Far from UTC, so that the date of OSWORD 14's UTC fields is not the PC's local date.
  const std::string out = session(" osword handlers", "XST-13");
  EXPECT_NE(out.find("ok   OSWORD: "), std::string::npos) << out;
  EXPECT_NE(out.find("ok   HANDLERS: "), std::string::npos) << out;
  EXPECT_EQ(out.find("OSBYTE: "), std::string::npos) << out;
  EXPECT_NE(out.find(" passed, 0 failed"), std::string::npos) << out;
}

}  // namespace
