// What the PC's screen and keyboard are attached to: a terminal or plain host streams.
#pragma once

#include <string_view>

namespace pc {

class Console {
 public:
  virtual ~Console() = default;
  // DOS CON output on handle 1 (standard output) or 2 (standard error).
  virtual void con_write(int handle, std::string_view bytes) = 0;
  // Called at safe points: take in pending input, refresh the view.
  virtual void poll() {}
  // The PC is switching off with this status: leave the host terminal tidy.
  virtual void power_off(int /*status*/) {}
};

// Host standard output and error, nothing else; the starting point of the plain console.
class StreamConsole : public Console {
 public:
  void con_write(int handle, std::string_view bytes) override;
};

}  // namespace pc
