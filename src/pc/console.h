// What the PC's screen and keyboard are attached to: a terminal or plain host streams.
// The BIOS tells the console what it draws, and the console feeds it keys.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

class Bios;

class Console {
 public:
  virtual ~Console() = default;
  // DOS CON output on handle 1 (standard output) or 2 (standard error).
  virtual void con_write(int handle, std::string_view bytes) = 0;
  // Called at safe points (BIOS calls, and the machine's host service at least every
  // Pc::kHostServiceNs): take in pending input, refresh the view.
  virtual void poll() {}
  // The PC is switching off with this status: leave the host terminal tidy.
  virtual void power_off(int /*status*/) {}

  // The BIOS this console shows and feeds; the BIOS calls it once, from its constructor.
  virtual void attach(Bios& /*bios*/) {}
  // Waits at most `ns` of host time for input. False once no key can ever come.
  virtual bool wait_input(uint64_t /*ns*/) { return false; }
  // True once the host has no more keys to give.
  virtual bool input_ended() { return true; }
  // True once the host's input has reached its end, though keys read before it may still
  // wait for the PC to take them; never for a console that reads no host input.
  virtual bool input_closed() { return false; }

  // What the BIOS video services do to the active page, so a console can follow the text;
  // the BIOS tells only a console that follows the text (asked once, as it attaches).
  virtual bool follows_text() const { return false; }
  virtual void bell() {}
  virtual void text_drawn(uint8_t /*row*/, uint8_t /*col*/, uint16_t /*cells*/) {}
  virtual void cursor_moved(uint8_t /*row*/, uint8_t /*col*/) {}
  // Rows top..bottom are about to scroll or be blanked.
  virtual void scrolling(uint8_t /*top*/, uint8_t /*bottom*/) {}
  // A mode is about to be set (the screen is about to be cleared or replaced).
  virtual void mode_setting() {}
};

}  // namespace pc
