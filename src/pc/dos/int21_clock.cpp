// INT 21h date and time: 2Ah-2Dh, over the machine's own clock.
#include "pc/dos/dos.h"

namespace pc {

namespace {
constexpr uint8_t kSet = 0x00;
constexpr uint8_t kInvalid = 0xFF;
}  // namespace

// The registers hold plain binary numbers: 1 March 1994 is CX=1994, DH=3, DL=1. Both setters
// answer in AL alone and touch no flag here.
void Dos::install_clock_functions() {
  set_function(0x2A, [this](Regs& r) {
    const DosDate d = clock_.date();
    r.cx = d.year;
    r.set_dh(d.month);
    r.set_dl(d.day);
    r.set_al(clock_.weekday());
  });
  set_function(0x2B, [this](Regs& r) {
    r.set_al(clock_.set_date({r.cx, r.dh(), r.dl()}) ? kSet : kInvalid);
  });
  set_function(0x2C, [this](Regs& r) {
    const DosTime t = clock_.time();
    r.set_ch(t.hour);
    r.set_cl(t.minute);
    r.set_dh(t.second);
    r.set_dl(t.hundredths);
  });
  // Takes the layout 2Ch returns: 13:45:30.50 is CH=13, CL=45, DH=30, DL=50.
  set_function(0x2D, [this](Regs& r) {
    r.set_al(clock_.set_time({r.ch(), r.cl(), r.dh(), r.dl()}) ? kSet : kInvalid);
  });
}

}  // namespace pc
