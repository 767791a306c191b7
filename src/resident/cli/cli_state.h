// The command interpreter's state between two commands: the DIR listing's open line and the
// scratch string that catches words left over after the numbers of a command line.
#pragma once

#include <cstdint>

namespace resident {

struct Cli {
  uint16_t dir_line_open = 0;
  char scan_spare[128] = {};
};

}  // namespace resident
