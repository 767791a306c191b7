// The PC BIOS services: video (INT 10h), keyboard (INT 16h) and serial (INT 14h), placed in
// the ROM area and reached through their vectors like every other interrupt.
#pragma once

#include "pc/bios/keyboard.h"
#include "pc/bios/serial.h"
#include "pc/bios/video.h"
#include "pc/console.h"
#include "pc/machine.h"

namespace pc {

class Bios {
 public:
  Bios(Machine& m, Console& console);

  Machine& machine() { return m_; }
  Video& video() { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  Serial& serial() { return serial_; }

 private:
  friend class Snapshot;
  void int10(Regs& r);
  [[gnu::noinline]] void int10_other(Regs& r);
  // A call that gives the console its look first.
  [[gnu::noinline]] void int10_polled(Regs& r);

  // Video calls give the console a look (for keys and a redraw) only every so often: the
  // look reads the host's clock, which costs more than writing a character.
  static constexpr unsigned kVideoCallsPerPoll = 32;

  Machine& m_;
  Console& console_;
  Video video_;
  Keyboard keyboard_;
  Serial serial_;
  unsigned video_calls_ = 0;
};

}  // namespace pc
