// The card's speed shortcuts change nothing the PC sees: OSTEST and the demonstration programs
// give the same wire trace, byte for byte and on the same virtual clock, with the shortcuts on
// and with every one of them off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "support/command.h"

namespace {

namespace fs = std::filesystem;

struct Session {
  const char* name;
  const char* commands;  // vantrel's options after the common ones
  const char* keys;      // typed on standard input
  const char* shows;     // in the output once the session has done its work
};

const Session kSessions[] = {
    {"ostest", "-c ZEMBRIN -c 'ARM -x OSTEST'", "", " passed, 0 failed"},
    {"kovap", "-c ZEMBRIN -c 'KOVAP abc def'", "", "reversed: fed cba"},
    {"lumep", "-c ZEMBRIN -c 'LUMEP hello'", "", "reversed: olleh"},
    {"nirep", "-c ZEMBRIN -c NIREP", "HELLO\\r\\003", "Command line: HELLO"},
    {"dhry", "-c ZEMBRIN -c 'ARM -X DHRY'", "", "time for 50000 passes"},
};

void PrintTo(const Session& s, std::ostream* os) {
  *os << s.name;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ShortcutsOff : public ::testing::TestWithParam<Session> {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("vantrel-shortcuts-" + std::string(GetParam().name) + std::to_string(getpid()));
    fs::remove_all(root_);
    // The user's own C:, whose library vantrel fills with the programs it carries.
    fs::create_directories(root_ / "home" / "C");
    fs::copy_file(OSTEST_BINARY, root_ / "home" / "C" / "OSTEST.AXE");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The session's output; its trace goes to trace_<option>. The keys come from a file, all
  // there from the start: a pipe's writer could still be behind when the PC first looks.
  std::string run(const std::string& option) {
    const Session& s = GetParam();
    const fs::path trace = root_ / ("trace" + option);
    const fs::path keys = root_ / "keys";
    return testing_support::run_command("printf '" + std::string(s.keys) + "' > " + keys.string() +
                                        " && VANTREL_HOME=" + (root_ / "home").string() + " " +
                                        VANTREL_BINARY + " --plain --virtual-clock " + option +
                                        " --trace " + trace.string() + " " + s.commands + " < " +
                                        keys.string() + " 2>&1")
        .out;
  }
  std::string trace(const std::string& option) { return read_file(root_ / ("trace" + option)); }

  fs::path root_;
};

TEST_P(ShortcutsOff, GivesTheSameWireTraceAndOutput) {
  const std::string on = run("");
  const std::string off = run("--no-card-shortcuts");
  EXPECT_NE(on.find(GetParam().shows), std::string::npos) << on;
  EXPECT_EQ(on, off);
  const std::string trace_on = trace(""), trace_off = trace("--no-card-shortcuts");
  EXPECT_NE(trace_on.find("r2 request"), std::string::npos) << trace_on;
  EXPECT_TRUE(trace_on == trace_off) << "the traces differ";
}

INSTANTIATE_TEST_SUITE_P(Sessions, ShortcutsOff, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
