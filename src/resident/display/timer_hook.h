// The clock and the interval timer: 40-bit centisecond counts that a hook on the PC timer
// interrupt advances while the coprocessor is served, with the timer events it raises, and
// the break vector held quiet meanwhile.
#pragma once

#include <cstdint>

#include "pc/regs.h"

namespace resident {

struct Zembrin;

constexpr int kEventTimer = 5;  // the interval timer passed zero
constexpr int kEventVsync = 4;  // every tick, standing in for the frame sync

// Installs the tick handler on INT 08h and an empty handler on INT 23h (once).
void grab_ints(Zembrin& z);
// Puts both vectors back.
void rlse_ints(Zembrin& z);
// One timer interrupt; ends by chaining to the previous INT 08h handler.
void clock_tick(Zembrin& z, pc::Regs& r);

// Five bytes, most significant first, exchanged with interrupts disabled.
void rd_clock(Zembrin& z, uint8_t buf[5]);
void wr_clock(Zembrin& z, const uint8_t buf[5]);
void rd_timer(Zembrin& z, uint8_t buf[5]);
void wr_timer(Zembrin& z, const uint8_t buf[5]);

// Waits for the next timer tick; returns at once when the hook is not installed.
void ms54(Zembrin& z);
// A busy delay of n times 100 empty passes, with no time base.
void sleep(Zembrin& z, int n);
void ei(Zembrin& z);
void di(Zembrin& z);

}  // namespace resident
