// The host terminal the terminal console owns: raw input, the alternate screen, xterm's
// modifyOtherKeys, and its size. The terminal is put back as it was on exit and on the signals
// that end or stop the process; after a stop it is taken over again.
#pragma once

#include <string_view>

namespace pc {

class Terminal {
 public:
  Terminal(int in_fd, int out_fd);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes the terminal over; false when `in_fd` is not a terminal.
  bool enter();
  // Gives it back; safe to call more than once.
  void leave();

  void write(std::string_view bytes) const;
  // Rows and columns; false when unknown.
  bool size(int& rows, int& cols) const;
  // True once after a resize, and after the process was stopped and continued (the screen
  // must then be drawn afresh).
  bool take_changed();

 private:
  int in_fd_;
  int out_fd_;
  bool active_ = false;
};

}  // namespace pc
