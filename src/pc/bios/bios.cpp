#include "pc/bios/bios.h"

namespace pc {

namespace {
// Functions that change what the screen shows.
bool draws(uint8_t ah) {
  return ah == 0x00 || ah == 0x06 || ah == 0x07 || ah == 0x09 || ah == 0x0E;
}
}  // namespace

Bios::Bios(Machine& m, Console& console)
    : m_(m), console_(console), video_(m, console), keyboard_(m, console) {
  // The power-on state: colour text mode 3, cleared, cursor at the top left.
  video_.set_mode(3);
  m_.set_vector(0x10, m_.add_rom_handler(
                          [](void* bios, Regs& r) { static_cast<Bios*>(bios)->int10(r); }, this));
  m_.set_vector(0x16, m_.add_rom_handler([this](Regs& r) { keyboard_.int16(r); }));
  m_.set_vector(0x14, m_.add_rom_handler([this](Regs& r) { serial_.int14(r); }));
  console_.attach(*this);
  video_.bind_console();
}

void Bios::int10(Regs& r) {
  if (video_calls_++ % kVideoCallsPerPoll == 0) {
    int10_polled(r);
    return;
  }
  // Writing a character and moving the cursor, the calls of every character shown, go
  // straight to their services.
  switch (r.ah()) {
    case 0x02:
      video_.set_cursor(r.bh(), r.dh(), r.dl());
      return;
    case 0x09:
      keyboard_.note_output();
      video_.write_cells(r.bh(), r.al(), r.bl(), r.cx);
      return;
    default:
      int10_other(r);
  }
}

void Bios::int10_polled(Regs& r) {
  console_.poll();
  int10_other(r);
}

void Bios::int10_other(Regs& r) {
  if (draws(r.ah())) keyboard_.note_output();
  video_.int10(r);
}

}  // namespace pc
