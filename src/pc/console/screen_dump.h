// Text snapshots of the PC screen appended to a file: 25 rows of UTF-8, trailing blanks
// trimmed, then a line "----". Scripts and tests read what the PC showed from it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "pc/console/screen.h"

namespace pc {

// The rows of a snapshot; `all_rows` false stops after the last row that shows anything.
std::string screen_text(const TextScreen& s, bool all_rows);

class ScreenDump {
 public:
  // Creates (or empties) the file; null with `error` set when it cannot be written.
  static std::unique_ptr<ScreenDump> open(const std::string& path, std::string& error);
  ~ScreenDump();
  ScreenDump(const ScreenDump&) = delete;
  ScreenDump& operator=(const ScreenDump&) = delete;

  void write(const TextScreen& s);

 private:
  explicit ScreenDump(std::FILE* f) : f_(f) {}
  std::FILE* f_;
};

}  // namespace pc
