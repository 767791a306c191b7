// The `vantrel` command line.
#pragma once

#include <string>
#include <vector>

namespace frontend {

struct Options {
  std::vector<std::string> commands;  // -c lines, run in order, then power off
  std::vector<std::string> autoexec;  // lines run at boot before the prompt
  bool plain = false;                 // plain console even on a terminal
  bool virtual_clock = false;         // repeatable time instead of the host's
};

// Parses argv; on --help or an error prints and returns false with `exit_status` set.
bool parse_options(int argc, char** argv, Options& out, int& exit_status);

}  // namespace frontend
