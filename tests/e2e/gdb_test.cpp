// The real gdb-multiarch, in batch mode, debugging GDBTEST.AXE on the card of a vantrel that
// runs it under ZEMBRIN with --gdb-wait: a breakpoint in a function, its locals, a step, a
// backtrace, a watchpoint, the undefined instruction the program's bug leads to, then a
// detach that lets the card's OS report the fault as it always does. The test waits on the
// processes' output, never on time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/command.h"

namespace {

namespace fs = std::filesystem;

// vantrel with its standard input held open (so that it never runs out of keys while gdb has
// the card) and its standard error read line by line.
class Vantrel {
 public:
  // Runs the ARM -x line `runs` times after ZEMBRIN.
  Vantrel(const fs::path& root, const fs::path& out, int runs = 1) {
    int in[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(err[1], 2);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      const std::string home = "VANTREL_HOME=" + (root / "home").string();
      const std::string drive = "C=" + (root / "C").string();
      ::putenv(const_cast<char*>(home.c_str()));
      std::vector<const char*> argv = {
          "timeout", "120", VANTREL_BINARY, "--plain", "--virtual-clock", "--drive", drive.c_str(),
          "--gdb",   "0",   "--gdb-wait",   "-c",      "ZEMBRIN"};
      for (int i = 0; i < runs; ++i) argv.insert(argv.end(), {"-c", "ARM -x GDBTEST"});
      argv.push_back(nullptr);
      ::execv("/usr/bin/timeout", const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);
    keys_ = in[1];
    err_ = ::fdopen(err[0], "r");
  }
  ~Vantrel() {
    if (keys_ >= 0) ::close(keys_);
    if (err_) std::fclose(err_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  // The next line of its standard error; empty at its end.
  std::string line() {
    char buf[512];
    if (!err_ || !std::fgets(buf, sizeof buf, err_)) return "";
    stderr_ += buf;
    return buf;
  }
  // Reads its standard error up to a line that matches; the first group of the match.
  std::string wait_for(const std::regex& pattern) {
    for (std::string l = line(); !l.empty(); l = line()) {
      std::smatch m;
      if (std::regex_search(l, m, pattern)) return m.size() > 1 ? m[1].str() : m[0].str();
    }
    return "";
  }
  // No more keys: the batch of commands ends and the PC powers off. Its exit status.
  int finish() {
    ::close(keys_);
    keys_ = -1;
    while (!line().empty()) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& stderr_text() const { return stderr_; }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
  std::FILE* err_ = nullptr;
  std::string stderr_;
};

class GdbSession : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("vantrel-gdb-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "C");
    fs::copy_file(GDBTEST_BINARY, root_ / "C" / "GDBTEST.AXE");
  }
  void TearDown() override { fs::remove_all(root_); }

  // vantrel started, up to its program waiting for gdb; the port to connect to.
  std::string start(Vantrel& vantrel) {
    const std::string port =
        vantrel.wait_for(std::regex("gdb can connect to 127\\.0\\.0\\.1:(\\d+)"));
    EXPECT_FALSE(port.empty()) << vantrel.stderr_text();
    EXPECT_FALSE(vantrel.wait_for(std::regex("a program waits at &00008000")).empty())
        << vantrel.stderr_text();
    return port;
  }
  std::string output() const {
    return testing_support::run_command("cat " + (root_ / "out.txt").string()).out;
  }

  std::string gdb(const std::string& port, const std::vector<std::string>& commands) {
    std::string cmd = "timeout 60 gdb-multiarch -batch -nx -ex 'set confirm off' -ex 'file " +
                      std::string(GDBTEST_ELF) + "' -ex 'target remote 127.0.0.1:" + port + "'";
    for (const std::string& c : commands) cmd += " -ex '" + c + "'";
    return testing_support::run_command(cmd + " 2>&1 </dev/null").out;
  }

  fs::path root_;
};

TEST_F(GdbSession, BreaksStepsWatchesAndSeesTheFaultBeforeTheOs) {
  Vantrel vantrel(root_, root_ / "out.txt");
  const std::string port = start(vantrel);
  ASSERT_FALSE(port.empty());

  const std::string out =
      gdb(port, {"break square", "continue", "print n", "next", "print result", "bt", "step",
                 "info registers pc", "watch total", "continue", "delete", "continue", "detach"});
  EXPECT_NE(out.find("_start () at"), std::string::npos) << out;  // held at the first instruction
  EXPECT_NE(out.find("Breakpoint 1, square (n=1) at"), std::string::npos) << out;
  EXPECT_NE(out.find("$1 = 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n9\t  return result;"), std::string::npos) << out;
  EXPECT_NE(out.find("$2 = 1\n"), std::string::npos) << out;
  EXPECT_TRUE(
      std::regex_search(out, std::regex("#0  square \\(n=1\\) at .*gdbtest\\.c:9\n"
                                        "#1  0x[0-9a-f]+ in main \\(\\) at .*gdbtest\\.c:17")))
      << out;
  EXPECT_NE(out.find("\n10\t}"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("pc +0x[0-9a-f]+ +0x[0-9a-f]+ <square\\+"))) << out;
  EXPECT_NE(out.find("Old value = 0\nNew value = 1\n"), std::string::npos) << out;
  std::smatch fault;
  ASSERT_TRUE(std::regex_search(
      out, fault,
      std::regex("Program received signal SIGILL, Illegal instruction\\.\n"
                 "0x0000([0-9a-f]{4}) in check \\(value=14, expected=30\\) at .*gdbtest\\.c:13")))
      << out;
  EXPECT_NE(out.find("[Inferior 1 (Remote target) detached]"), std::string::npos) << out;

  EXPECT_EQ(vantrel.finish(), 1) << vantrel.stderr_text();  // ARM -x: the line ended in an error
  EXPECT_NE(vantrel.stderr_text().find("gdb: client detached"), std::string::npos);
  const std::string session = output();
  // The program ran on after the detach, and the OS then reported the fault as ever.
  std::string upper = fault[1].str();
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(session.find("total 14"), std::string::npos) << session;
  EXPECT_NE(session.find("Undefined instruction at &0000" + upper), std::string::npos) << session;
}

TEST_F(GdbSession, BreakpointsStayForTheNextRunAndKillEndsTheProgram) {
  Vantrel vantrel(root_, root_ / "out.txt", 2);
  const std::string port = start(vantrel);
  ASSERT_FALSE(port.empty());
  const std::string out =
      gdb(port, {"break main", "continue", "continue", "continue", "print total", "kill"});
  const std::regex at_main("Breakpoint 1, main \\(\\) at .*gdbtest\\.c:17");
  const auto stops =
      std::distance(std::sregex_iterator(out.begin(), out.end(), at_main), std::sregex_iterator());
  EXPECT_EQ(stops, 2) << out;
  EXPECT_NE(out.find("$1 = 0\n"), std::string::npos) << out;  // the second run's, cleared
  EXPECT_NE(out.find("[Inferior 1 (Remote target) killed]"), std::string::npos) << out;
  vantrel.finish();
  // The first run printed its total; the second left through OS_Exit before it could.
  const std::string session = output();
  EXPECT_NE(session.find("total 14"), std::string::npos) << session;
  EXPECT_EQ(session.find("total 14"), session.rfind("total 14")) << session;
}

}  // namespace
