// A private tmux server for tests that run vantrel in a terminal as a user would: one session
// "t", panes captured until they show what the test waits for.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/command.h"

namespace testing_support {

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is missing";
    socket_ = ::testing::TempDir() + "vantrel-tmux-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) tmux("kill-server");
  }
  CommandResult tmux(const std::string& args) {
    return run_command("TERM=xterm-256color tmux -S " + socket_ + " -f /dev/null " + args +
                       " 2>/dev/null");
  }
  // Starts session t running `command`, its exit status kept in status_file().
  bool start(const std::string& command) {
    return tmux("start-server \\; set -g remain-on-exit on \\; new-session -d -s t -x 100 -y 30 '" +
                command + "; echo $? >" + status_file() + "'")
               .status == 0;
  }
  // The shell records the exit status itself: tmux may mark the pane dead before it has
  // reaped the process, and then shows no status at all.
  std::string status_file() const { return socket_ + ".status"; }
  // Captures the pane until it shows `text`; a bounded number of looks, no sleeping.
  bool wait_for(const std::string& text, const std::string& format = "") {
    for (int tries = 0; tries < 3000; ++tries) {
      const CommandResult r =
          format.empty() ? tmux("capture-pane -p -t t") : tmux("display -p -t t '" + format + "'");
      last_ = r.out;
      if (r.out.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string socket_;
  std::string last_;
};

}  // namespace testing_support
