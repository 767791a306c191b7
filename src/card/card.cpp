/*
 * Joins the PC's port accesses to the registers, the OS and the ARM behind them. Each access that
 * reaches in() or out() first settles what the window moved on its own, then is served, then
 * publishes a fresh window; that order keeps the register and stream counts current before
 * anything acts on them. While the OS sleeps, short paths answer directly, and otherwise the OS
 * sees the access before and after the registers do.
 */
#include "card/card.h"

#include <cstring>

namespace card {

Card::Card(size_t ram_bytes) : cpu_(ram_bytes), os_(cpu_, regs_) {
  window_.device = this;
  window_.in = window_in;
  window_.out = window_out;
  window_.noted = 1 << kRegister3Data;  // as stream_to_pc() notes its bytes
}

void Card::update_window() {
  // Window traffic bypasses in() and out(), so it is allowed only when both counters belong to the
  // attached machine and no run point needs to see each access.
  window_follows_ = machine_ && pc_progress_ == &machine_->program_interrupt_count() &&
                    activity_ == &machine_->activity_count() && !run_point_;
  if (!window_follows_) window_.close();
}

uint8_t Card::window_in(void* card, uint16_t port) {
  // The qualified name calls this class's in() directly, without virtual dispatch.
  return static_cast<Card*>(card)->Card::in(port);
}

void Card::window_out(void* card, uint16_t port, uint8_t value) {
  static_cast<Card*>(card)->Card::out(port, value);
}

// The distance each window pointer has travelled since publish() is the number of bytes moved, and
// the element before it is the last of them. Each start then catches up, so no byte is counted
// twice.
void Card::settle_moved() {
  const uint8_t* const text = window_.source_at[kRegister1Data];
  if (const size_t n = size_t(text - text_start_)) {
    regs_.pc_took_r1(n, text[-1]);
    text_start_ = text;
  }
  uint8_t* const sunk = window_.sink_at[kRegister3Data];
  if (const size_t n = size_t(sunk - sink_start_)) {
    regs_.pc_passed_r3(n, sunk[-1]);
    os_.streamed(uint32_t(n));
    sink_start_ = sunk;
  }
  const uint8_t* const sourced = window_.source_at[kRegister3Data];
  if (const size_t n = size_t(sourced - source_start_)) {
    regs_.pc_swapped_r3(n, sourced[-1], *sourced);
    os_.streamed(uint32_t(n));
    source_start_ = sourced;
  }
}

void Card::publish() {
  // With the OS awake an access may have to run it, so everything must come through in() and
  // out().
  if (!window_follows_ || !regs_.asleep()) {
    window_.close();
    return;
  }
  window_.quiet = regs_.pc_quiet_reads();
  std::memcpy(window_.answers, regs_.pc_statuses(), sizeof window_.answers);
  const uint8_t* text = nullptr;
  const size_t readable = regs_.pc_r1_run(text);
  window_.source_at[kRegister1Data] = text_start_ = text;
  window_.source_end[kRegister1Data] = text + readable;
  uint8_t* sink = nullptr;
  const size_t sunk = os_.stream_sink(sink);
  window_.sink_at[kRegister3Data] = sink_start_ = sink;
  window_.sink_end[kRegister3Data] = sink + sunk;
  const uint8_t* source = nullptr;
  const size_t sourced = os_.stream_source(source);
  window_.source_at[kRegister3Data] = source_start_ = source;
  window_.source_end[kRegister3Data] = source + sourced;
}

Card::~Card() {
  // The hook captures this card, so it must go before the card does; the machine therefore has to
  // outlive the card.
  if (machine_) machine_->set_tick_hook({});
}

void Card::attach_to(pc::Machine& m) {
  set_activity(&m.activity_count());
  set_pc_progress(&m.program_interrupt_count());
  machine_ = &m;
  // Repeated here because the setters above ran before machine_ was assigned.
  update_window();
  m.set_tick_hook([this] {
    if (run_point_) run_point_->tick();
  });
}

// Compares the PC's call count with the one at the previous access: 7 then 8 means it went on. The
// short paths that skip this must update last_progress_ themselves.
os::PcAccess Card::access(uint16_t port, bool write, uint8_t value) {
  const uint64_t p = *pc_progress_;
  const bool went_on = p != last_progress_;
  last_progress_ = p;
  return os::PcAccess{uint8_t(port & 7), write, value, went_on};
}

uint8_t Card::in(uint16_t port) {
  settle();
  const uint8_t v = serve_in(port);
  publish();
  return v;
}

void Card::out(uint16_t port, uint8_t value) {
  settle();
  serve_out(port, value);
  publish();
}

uint8_t Card::serve_in(uint16_t port) {
  poll_run_point();
  const uint8_t offset = port & 7;
  // While the OS sleeps the registers answer the PC's reads alone, but for register 3's data,
  // which moves a streaming block's next byte.
  if (regs_.asleep()) {
    if (offset != kRegister3Data) {
      last_progress_ = *pc_progress_;
      return regs_.pc_in(offset);
    }
    if (uint8_t v; os_.stream_to_pc(v)) {
      last_progress_ = *pc_progress_;
      note_activity();
      return v;
    }
  }
  return in_awake(port);
}

uint8_t Card::in_awake(uint16_t port) {
  os::PcAccess a = access(port, false, 0);
  const os::Before b = os_.before(a);
  if (b == os::Before::Served) {
    if (a.moved) note_activity();
    return a.value;
  }
  // Work done before the read must be remembered, since after() may report none.
  const bool worked = b == os::Before::Worked;
  const uint8_t v = regs_.pc_in(a.offset);
  if (os_.after(a) || worked) note_activity();
  return v;
}

void Card::serve_out(uint16_t port, uint8_t value) {
  poll_run_point();
  if ((port & 7) == kRegister3Data && regs_.asleep() && os_.stream_from_pc(value)) {
    last_progress_ = *pc_progress_;
    note_activity();
    return;
  }
  out_general(port, value);
}

void Card::out_general(uint16_t port, uint8_t value) {
  os::PcAccess a = access(port, true, value);
  const os::Before b = os_.before(a);
  if (b == os::Before::Served) {
    note_activity();
    return;
  }
  regs_.pc_out(a.offset, value);
  // Every data write moves a byte.
  if (os_.after(a) || b == os::Before::Worked || (a.offset & 1)) note_activity();
}

}  // namespace card
