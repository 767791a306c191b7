// The whole system on either of the card CPU's back ends: OSTEST and the demonstration programs
// under ZEMBRIN on the virtual clock give the same screen and a byte-identical wire trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/command.h"

namespace {

namespace fs = std::filesystem;

struct Session {
  std::string screen, trace;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A new user (whose first run fills C:\ARM\LIBRARY\) with OSTEST.AXE on C:, then the session.
Session session(const std::string& cpu) {
  const fs::path root =
      fs::path(::testing::TempDir()) / ("vantrel-backends-" + cpu + std::to_string(getpid()));
  fs::remove_all(root);
  const std::string vantrel = "VANTREL_HOME=" + (root / "home").string() + " " + VANTREL_BINARY +
                              " --plain --virtual-clock --cpu " + cpu;
  testing_support::run_command(vantrel + " -c VER </dev/null 2>&1");
  fs::copy_file(OSTEST_BINARY, root / "home" / "C" / "OSTEST.AXE");
  Session s;
  s.screen = testing_support::run_command(
                 vantrel + " --trace " + (root / "trace").string() +
                 " -c ZEMBRIN -c 'ARM -x OSTEST' -c 'KOVAP abc def' -c 'LUMEP hello' </dev/null "
                 "2>&1")
                 .out;
  s.trace = slurp(root / "trace");
  fs::remove_all(root);
  return s;
}

TEST(BackendsEndToEnd, OstestAndTheDemosGiveTheSameScreenAndWireTrace) {
  const Session jit = session("jit"), interpreter = session("interpreter");
  EXPECT_NE(interpreter.screen.find(" passed, 0 failed"), std::string::npos) << interpreter.screen;
  EXPECT_NE(interpreter.screen.find("reversed: fed cba"), std::string::npos) << interpreter.screen;
  EXPECT_NE(interpreter.screen.find("reversed: olleh"), std::string::npos) << interpreter.screen;
  EXPECT_GT(interpreter.trace.size(), 10000u);
  EXPECT_EQ(jit.screen, interpreter.screen);
  EXPECT_TRUE(jit.trace == interpreter.trace) << "the wire traces differ";
}

}  // namespace
