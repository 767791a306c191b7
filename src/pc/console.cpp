/*
 * Writes DOS console output to the host's stdout or stderr, flushing after every write.
 */
#include "pc/console.h"

#include <cstdio>

namespace pc {

void StreamConsole::con_write(int handle, std::string_view bytes) {
  FILE* f = handle == 2 ? stderr : stdout;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
}

}  // namespace pc
