/*
 * Routes interrupts and far calls to native handlers found by linear address, and raises timer
 * ticks from the clock. An INT reads its vector, looks for a handler in the caches and then in the
 * map, and runs it with the interrupt flag kept for the caller. Safe points compare the clock with
 * the next due time and then deliver ticks and run the host service. Changes to the map must empty
 * the caches, which hold bare pointers into it.
 */
#include "pc/machine.h"

#include <algorithm>
#include <utility>

namespace pc {

namespace {
constexpr uint16_t kIretStubOff = 0x0FF0;
constexpr uint8_t kIret = 0xCF;
}  // namespace

Machine::Machine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
  mem_.write8(kRomSeg, kIretStubOff, kIret);
  // Each vector starts at the IRET stub, where no native is attached, so an interrupt nobody has
  // claimed simply returns.
  for (int n = 0; n < 256; ++n) set_vector(static_cast<uint8_t>(n), {kRomSeg, kIretStubOff});
  install_timer();
}

void Machine::set_vector(uint8_t n, FarPtr p) {
  mem_.write16(0, static_cast<uint16_t>(n * 4), p.off);
  mem_.write16(0, static_cast<uint16_t>(n * 4 + 2), p.seg);
}

// Keeps a removed native alive while any handler runs, since it may be the one running. Otherwise
// it is destroyed on return from here.
void Machine::retire(std::unique_ptr<Native> n) {
  if (running_ > 0 && n) retired_.push_back(std::move(n));
}

void Machine::attach(FarPtr at, Handler h, Entry entry) {
  forget_natives();
  auto fresh = std::make_unique<Native>(Native{std::move(h), entry});
  std::unique_ptr<Native>& slot = natives_[linear(at)];
  std::swap(slot, fresh);
  retire(std::move(fresh));
}

void Machine::detach(FarPtr at) {
  forget_natives();
  const auto it = natives_.find(linear(at));
  if (it == natives_.end()) return;
  retire(std::move(it->second));
  natives_.erase(it);
}

void Machine::detach_range(uint32_t first, uint32_t end) {
  forget_natives();
  for (auto it = natives_.begin(); it != natives_.end();) {
    if (it->first >= first && it->first < end) {
      retire(std::move(it->second));
      it = natives_.erase(it);
    } else {
      ++it;
    }
  }
}

// Only hits are cached; an address without a native is looked up in the map each time.
const Machine::Native* Machine::find_native_slow(uint32_t at) {
  Recent& slot = recent_[(at ^ at >> 6) % recent_.size()];
  const auto it = natives_.find(at);
  if (it == natives_.end()) return nullptr;
  slot = {at, it->second.get()};
  return slot.native;
}

FarPtr Machine::add_rom_native(std::unique_ptr<Native> n) {
  const FarPtr at{kRomSeg, next_rom_off_};
  next_rom_off_ = static_cast<uint16_t>(next_rom_off_ + 4);
  mem_.write8(at.seg, at.off, kIret);
  n->in_rom = true;
  forget_natives();
  retire(std::exchange(natives_[linear(at)], std::move(n)));
  return at;
}

FarPtr Machine::add_rom_handler(Handler h) {
  return add_rom_native(std::make_unique<Native>(Native{std::move(h), Entry::Platform}));
}

FarPtr Machine::add_rom_handler(PlainHandler h, void* owner) {
  return add_rom_native(std::make_unique<Native>(Native{{}, Entry::Platform, h, owner}));
}

void Machine::enter(const Native& n, Regs& r) {
  // IRET restores the caller's flags, also when a program ends inside the handler.
  struct RestoreIf {
    bool& flag;
    bool saved;
    ~RestoreIf() { flag = saved; }
  } restore{if_, if_};
  struct Running {
    Machine& m;
    ~Running() {
      // The outermost handler frees the retired natives on its way out, even when it leaves by an
      // exception.
      if (--m.running_ == 0) m.retired_.clear();
    }
  } running{*this};
  ++running_;
  if (n.entry == Entry::Program) if_ = false;
  n.call(r);
  r.set_flag(kFlagIF, restore.saved);
}

void Machine::int86_reached(uint8_t n, uint32_t vector, Regs& r) {
  const Reached& slot = reached_[n];
  const Native* native = slot.native && slot.vector == vector ? slot.native : reach(n, vector);
  if (native && native->in_rom) {
    enter_platform(*native, r);
    return;
  }
  enter_vector(native, r);
}

const Machine::Native* Machine::reach(uint8_t n, uint32_t vector) {
  const Native* native =
      find_native(linear(static_cast<uint16_t>(vector >> 16), static_cast<uint16_t>(vector)));
  const bool plain = native && native->in_rom && native->plain;
  // A null result is stored too, which is sound because attaching a handler empties this table.
  reached_[n] = {vector, native, plain ? native->plain : nullptr, plain ? native->owner : nullptr};
  return native;
}

void Machine::enter_vector(const Native* native, Regs& r) {
  if (!native) return;
  if (native->entry == Entry::Program) {
    ++program_interrupts_;
    ports_.close_window();
  }
  enter(*native, r);
}

void Machine::call_far(FarPtr target, Regs& r) {
  if (const Native* n = find_native(linear(target))) enter(*n, r);
}

namespace {

// The first nanosecond at which tick n is due.
uint64_t tick_ns(uint64_t n) {
  // Rounds up, so that ticks_due() already counts the tick at the returned time. Tick 1 falls at
  // about 54925401.15 ns and gives 54925402; rounded down, it would not be due yet.
  const unsigned __int128 scaled = static_cast<unsigned __int128>(n) * 65536ull * 1000000000ull;
  return static_cast<uint64_t>((scaled + Machine::kPitHz - 1) / Machine::kPitHz);
}

}  // namespace

uint64_t Machine::ticks_due() {
  // ticks = t * 1193182 / 65536 / 1e9, kept exact in 128-bit arithmetic.
  const unsigned __int128 t = clock_->now_ns();
  return static_cast<uint64_t>(t * kPitHz / (65536ull * 1000000000ull));
}

uint64_t Machine::ns_to_next_tick() {
  const uint64_t at = tick_ns(ticks_due() + 1);
  const uint64_t now = clock_->now_ns();
  return at > now ? at - now : 0;
}

void Machine::set_host_service(std::function<void()> serve, uint64_t interval_ns) {
  host_service_ = std::move(serve);
  host_interval_ns_ = interval_ns;
  // Without a service the time is set to the maximum, so that only ticks decide the next due time.
  next_service_ns_ = host_service_ ? clock_->now_ns() + interval_ns : UINT64_MAX;
  next_due_ns_ = std::min(next_tick_ns_, next_service_ns_);
  quiet_points_ = 0;
}

uint8_t Machine::in_table(uint16_t port) {
  return ports_.in(port);
}

void Machine::out_table(uint16_t port, uint8_t v) {
  ports_.out(port, v);
}

void Machine::read_safe_point() {
  const uint64_t ns = clock_->safe_point_ns();
  if (ns >= next_due_ns_) due(ns);
  // Safe points may be skipped only if the last reading lies before the next due time; otherwise
  // the next one reads the clock again.
  quiet_points_ = clock_->last_reading() < next_due_ns_ ? int(clock_->take_unread()) : 0;
}

void Machine::due(uint64_t ns) {
  tick_due();
  if (ns >= next_service_ns_) serve_host(ns);
  next_due_ns_ = std::min(next_tick_ns_, next_service_ns_);
}

void Machine::serve_host(uint64_t ns) {
  if (in_host_service_) return;
  // The next turn is set before the service runs, so the interval counts from its start and not
  // its end.
  next_service_ns_ = ns + host_interval_ns_;
  struct Serving {
    bool& flag;
    ~Serving() { flag = false; }
  } serving{in_host_service_};
  in_host_service_ = true;
  host_service_();
}

void Machine::tick_due() {
  if (in_irq_) return;
  const uint64_t due = ticks_due();
  if (tick_hook_ && due != hooked_tick_) {
    // Recorded before the call, so a safe point reached inside the hook does not call it again for
    // the same tick. Several ticks due at once give one call.
    hooked_tick_ = due;
    tick_hook_();
  }
  if (!if_) {
    // Drops all but the latest tick: with 5 accounted for and 10 due, the count becomes 9 and tick
    // 10 stays pending.
    if (due > accounted_ + 1) accounted_ = due - 1;
  }
  // The guard sets the interrupt flag again after each handler, so the loop goes on until it has
  // caught up with the ticks due.
  while (accounted_ < due && if_) {
    ++accounted_;
    ++delivered_;
    struct InIrq {
      Machine& m;
      ~InIrq() {
        m.in_irq_ = false;
        m.if_ = true;
      }
    } guard{*this};
    in_irq_ = true;
    if_ = false;  // hardware interrupts enter with IF clear
    // The handler gets a register block of its own, leaving the interrupted program's registers
    // alone.
    Regs r;
    call_far(vector(8), r);
  }
  // While a tick is latched this time is already past, so safe points keep coming back here until
  // interrupts are enabled.
  next_tick_ns_ = tick_ns(accounted_ + 1);
}

}  // namespace pc
