/*
 * Keeps two 40-bit counts moving from the PC timer interrupt. grab_ints points the vector at
 * clock_tick, which advances both counts, sends enabled events to register 1 and then chains to
 * the displaced handler; rlse_ints undoes this. Foreground code shares the counts with the tick,
 * so it touches them with interrupts off.
 */
#include "resident/display/timer_hook.h"

#include <algorithm>
#include <array>

#include "resident/filing/timeset/timeset.h"
#include "resident/layout.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint8_t kTimerInt = 0x08;
constexpr uint8_t kBreakInt = 0x23;
constexpr uint8_t kIret = 0xCF;
constexpr uint64_t kCountMask = (uint64_t{1} << 40) - 1;

using Count = std::array<uint8_t, 5>;

uint64_t value_of(const Count& c) {
  uint64_t v = 0;
  // Starts at the last, most significant byte: 34 12 00 00 00 gives 0x1234.
  for (auto it = c.rbegin(); it != c.rend(); ++it) v = (v << 8) | *it;
  return v;
}

void store(Count& c, uint64_t v) {
  for (uint8_t& b : c) {
    b = static_cast<uint8_t>(v);
    v >>= 8;
  }
}

pc::FarPtr get_vector(Zembrin& z, uint8_t n) {
  pc::Regs r = z.pc.regs();
  r.ax = static_cast<uint16_t>(0x3500 | n);
  z.pc.int86(0x21, r);
  return {r.es, r.bx};
}

void set_vector(Zembrin& z, uint8_t n, pc::FarPtr to) {
  pc::Regs r = z.pc.regs();
  r.ax = static_cast<uint16_t>(0x2500 | n);
  r.ds = to.seg;
  r.dx = to.off;
  z.pc.int86(0x21, r);
}

// Foreground access to the counts the tick handler moves.
void read_count(Zembrin& z, const Count& c, uint8_t buf[5]) {
  // A tick between two bytes could mix an old and a new count. Interrupts are on afterwards,
  // whatever their state before.
  z.pc.disable();
  std::reverse_copy(c.begin(), c.end(), buf);
  z.pc.enable();
}

void write_count(Zembrin& z, Count& c, const uint8_t buf[5]) {
  z.pc.disable();
  std::reverse_copy(buf, buf + c.size(), c.begin());
  z.pc.enable();
}

// An event from the tick: each byte waits for room on register 1, and a byte that times out
// is lost while the rest still go.
void timer_event(Zembrin& z, uint8_t event) {
  for (const uint8_t b : {uint8_t{0}, uint8_t{0}, uint8_t{0}, event}) wr_reg1(z, b);
}

}  // namespace

void grab_ints(Zembrin& z) {
  Devices& d = z.devices;
  // A second pass would save our own handler as the old one, and clock_tick would then chain to
  // itself.
  if (d.hooked) return;
  z.pc.disable();
  d.timer_state = 5;
  const uint16_t cs = z.pc.cs();
  // The handler is in place before the vector points at it. It holds z by reference, so z must
  // outlive it.
  z.pc.machine().attach({cs, layout::kClockTick}, [&z](pc::Regs& r) { clock_tick(z, r); });
  z.pc.mem().write8(cs, layout::kBreakIret, kIret);
  d.old_int08 = get_vector(z, kTimerInt);
  set_vector(z, kTimerInt, {cs, layout::kClockTick});
  d.old_int23 = get_vector(z, kBreakInt);
  set_vector(z, kBreakInt, {cs, layout::kBreakIret});
  d.hooked = true;
  z.pc.enable();
}

void rlse_ints(Zembrin& z) {
  Devices& d = z.devices;
  if (!d.hooked) return;
  z.pc.disable();
  set_vector(z, kTimerInt, d.old_int08);
  set_vector(z, kBreakInt, d.old_int23);
  d.hooked = false;
  z.pc.enable();
}

void clock_tick(Zembrin& z, pc::Regs& r) {
  Devices& d = z.devices;
  if (d.event_mask[kEventVsync]) timer_event(z, kEventVsync);
  d.tick_flag = 0;
  // 6, 5, 6, 5, ...: 11 centiseconds every two ticks of 5.49.
  d.timer_state = static_cast<uint16_t>(d.timer_state + 1 == 6 ? 6 : d.timer_state - 1);
  const unsigned step = d.timer_state;
  store(d.clock, (value_of(d.clock) + step) & kCountMask);
  uint64_t timer = value_of(d.timer);
  // Counting singly catches a zero crossing inside a step: from 0xFFFFFFFFFD with step 6, the
  // third pass reaches zero and raises the event, and the timer ends at 3.
  for (unsigned i = 0; i < step; ++i) {
    timer = (timer + 1) & kCountMask;
    if (timer == 0 && d.event_mask[kEventTimer]) timer_event(z, kEventTimer);
  }
  store(d.timer, timer);
  z.pc.machine().call_far(d.old_int08, r);
}

void rd_clock(Zembrin& z, uint8_t buf[5]) {
  read_count(z, z.devices.clock, buf);
}

void wr_clock(Zembrin& z, const uint8_t buf[5]) {
  write_count(z, z.devices.clock, buf);
  wr_pc_clock(z, buf);
}

void rd_timer(Zembrin& z, uint8_t buf[5]) {
  read_count(z, z.devices.timer, buf);
}

void wr_timer(Zembrin& z, const uint8_t buf[5]) {
  write_count(z, z.devices.timer, buf);
}

void ms54(Zembrin& z) {
  Devices& d = z.devices;
  // Without the hook nothing would ever clear the flag.
  if (!d.hooked) return;
  z.pc.disable();
  // The next clock_tick clears this, so the wait lasts at most about one tick period, 55 ms.
  d.tick_flag = 1;
  z.pc.enable();
  pc::Machine& m = z.pc.machine();
  while (d.tick_flag) {
    m.idle(m.ns_to_next_tick());
    m.safe_point();
  }
}

void sleep(Zembrin&, int n) {
  const long passes = n > 0 ? long{n} * 100 : 0;
  // volatile keeps the compiler from dropping the empty loop.
  volatile long i = 0;
  while (i < passes) i = i + 1;
}

void ei(Zembrin& z) {
  z.pc.enable();
}

void di(Zembrin& z) {
  z.pc.disable();
}

}  // namespace resident
