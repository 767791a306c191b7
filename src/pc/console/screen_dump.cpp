/*
 * Renders a screen as lines of text and writes such snapshots to a file. open hands out a
 * ScreenDump only when fopen succeeded, so the object has a file from then until its destructor
 * closes it.
 */
#include "pc/console/screen_dump.h"

#include <cerrno>
#include <cstring>

namespace pc {

std::string screen_text(const TextScreen& s, bool all_rows) {
  int rows = TextScreen::kRows;
  if (!all_rows)
    while (rows > 0 && s.row_text(rows - 1).empty()) --rows;
  std::string out;
  for (int row = 0; row < rows; ++row) out += s.row_text(row) + "\n";
  return out;
}

std::unique_ptr<ScreenDump> ScreenDump::open(const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<ScreenDump>(new ScreenDump(f));
}

ScreenDump::~ScreenDump() {
  std::fclose(f_);
}

void ScreenDump::write(const TextScreen& s) {
  const std::string text = screen_text(s, true) + "----\n";
  std::fwrite(text.data(), 1, text.size(), f_);
  // Flushed each time so that a reader sees the snapshot while the PC still runs.
  std::fflush(f_);
}

}  // namespace pc
