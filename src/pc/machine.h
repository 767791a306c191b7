// The bare PC: memory, ports, the interrupt system and the timer, and native code placed at
// real-mode addresses. DOS, the BIOS services and the console sit on top of it (see pc.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/clock.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "pc/regs.h"

namespace pc {

using Handler = std::function<void(Regs&)>;
// A platform handler as a plain function of its owner.
using PlainHandler = void (*)(void* owner, Regs&);

// Thrown to switch the PC off; the front end catches it and exits with the status, saying
// `why` on standard error when there is something to say.
struct PowerOff {
  int status = 0;
  bool input_ended = false;  // the PC waited for a key that can never come
  std::string why;
};

// How a native handler is entered when reached through INT or a far call.
enum class Entry {
  Platform,  // BIOS and DOS services: run with the caller's interrupt flag, like a handler that
             // enables interrupts at once
  Program,   // a program's own handler: entered with interrupts disabled, as INT leaves them;
             // it may call sti()
};

class Machine {
 public:
  static constexpr uint16_t kRomSeg = 0xF000;
  static constexpr uint16_t kBiosDataSeg = 0x0040;
  // The PIT's input clock over 65536: 18.2065 ticks a second.
  static constexpr uint64_t kPitHz = 1193182;

  explicit Machine(std::unique_ptr<Clock> clock);

  Memory& mem() { return mem_; }
  const Memory& mem() const { return mem_; }
  Ports& ports() { return ports_; }
  Clock& clock() { return *clock_; }

  // The interrupt vector table at 0000:0000.
  FarPtr vector(uint8_t n) const {
    return {mem_.read16(0, static_cast<uint16_t>(n * 4 + 2)),
            mem_.read16(0, static_cast<uint16_t>(n * 4))};
  }
  void set_vector(uint8_t n, FarPtr p);

  // Places a native handler at an address; control that reaches the address through a
  // vector or a far call runs it. An address with nothing attached behaves as an IRET.
  void attach(FarPtr at, Handler h, Entry entry = Entry::Program);
  void detach(FarPtr at);
  // Removes every handler whose address lies in [first, end) (linear addresses).
  void detach_range(uint32_t first, uint32_t end);
  // Attaches a platform handler at the next free address of the ROM area.
  FarPtr add_rom_handler(Handler h);
  FarPtr add_rom_handler(PlainHandler h, void* owner);

  // Software interrupt n with the register block. The BIOS and DOS, in the ROM area, are a
  // plain call of the handler the vector reached last time.
  void int86(uint8_t n, Regs& r) {
    ++interrupt_counts_[n];
    safe_point();
    uint32_t v;
    std::memcpy(&v, mem_.data() + 4 * n, 4);
    if (const Reached& slot = reached_[n]; slot.plain && slot.vector == v) {
      keeping_callers_if(r, [&] { slot.plain(slot.owner, r); });
      return;
    }
    int86_reached(n, v, r);
  }
  // Software interrupts that have entered a program's own handler (not the BIOS's or DOS's):
  // a peer running in lockstep reads a change as the PC having gone on to another call.
  const uint64_t& program_interrupt_count() const { return program_interrupts_; }
  // Software interrupts raised so far, by number.
  const std::array<uint64_t, 256>& interrupt_counts() const { return interrupt_counts_; }
  // What a chaining hook does with PUSHF / CALL FAR old-vector.
  void call_far(FarPtr target, Regs& r);

  bool interrupts_enabled() const { return if_; }
  void cli() { if_ = false; }
  void sti() { if_ = true; }

  // Port accesses are safe points: pending timer ticks are delivered first. The ports of the
  // window (see PortWindow) are served before the port table.
  uint8_t in(uint16_t port) {
    safe_point();
    const uint32_t offset = uint32_t{port} - ports_.window_base();
    if (offset < Ports::kWindowPorts) {
      PortWindow& w = ports_.window();
      if (w.quiet >> offset & 1) return w.answers[offset];
      if (w.source_at[offset] != w.source_end[offset]) {
        activity_ += w.noted >> offset & 1;
        return *w.source_at[offset]++;
      }
      return w.in(w.device, port);
    }
    return in_table(port);
  }
  void out(uint16_t port, uint8_t v) {
    safe_point();
    const uint32_t offset = uint32_t{port} - ports_.window_base();
    if (offset < Ports::kWindowPorts) {
      PortWindow& w = ports_.window();
      if (w.sink_at[offset] != w.sink_end[offset]) {
        *w.sink_at[offset]++ = v;
        ++activity_;  // as the device notes every byte it takes
        return;
      }
      w.out(w.device, port, v);
      return;
    }
    out_table(port, v);
  }

  // Delivers pending INT 08h ticks while the interrupt flag is set. While it is clear only
  // one tick stays latched, as the interrupt controller would keep it. Until the tick after
  // those accounted for is due there is nothing to deliver or to lose. The host service runs
  // here too when its turn has come. The safe points that the clock would answer with a
  // reading from before anything is due are only counted.
  void safe_point() {
    if (--quiet_points_ >= 0) return;
    read_safe_point();
  }
  // The machine has nothing to do until `ns` from now at the latest (waiting for a key or a
  // tick): its clock waits (a host clock sleeps, a virtual one moves on), and the next safe
  // point reads it afresh.
  void idle(uint64_t ns) {
    clock_->idle(ns);
    read_clock_afresh();
  }
  // Work of the host's own (the console's screen and keys) that must not wait on what the
  // emulated PC does: run at the safe points at least every `interval_ns` of the machine's
  // time while the PC runs, whatever its programs have done to their vectors, and never
  // inside itself. It may switch the PC off.
  void set_host_service(std::function<void()> serve, uint64_t interval_ns);
  // Ticks the timer has raised since switch-on (delivered, latched or lost).
  uint64_t ticks_due();
  // Called once at each timer tick that falls due, whether or not an interrupt takes it: for
  // a device that looks at the host now and then, also while nothing touches its ports.
  void set_tick_hook(std::function<void()> hook) { tick_hook_ = std::move(hook); }
  // Ticks that reached INT 08h.
  uint64_t ticks_delivered() const { return delivered_; }
  // Nanoseconds until the next tick is due.
  uint64_t ns_to_next_tick();

  // Anything that moves (a card byte, a file transfer) counts as activity; a console uses it
  // to tell a machine that only waits for keys from one that works.
  void note_activity() { ++activity_; }
  uint64_t activity() const { return activity_; }
  // The count itself, for a device that notes activity on every access.
  uint64_t& activity_count() { return activity_; }

  [[noreturn]] void power_off(int status) { throw PowerOff{status}; }
  // The host has no more keys and the PC can only wait for one.
  [[noreturn]] void power_off_input_ended() { throw PowerOff{0, true, {}}; }

 private:
  friend class Snapshot;
  struct Native {
    Handler fn;
    Entry entry;
    PlainHandler plain = nullptr;
    void* owner = nullptr;
    bool in_rom = false;  // a platform handler of the ROM area: never detached
    void call(Regs& r) const {
      if (plain) {
        plain(owner, r);
      } else {
        fn(r);
      }
    }
  };
  void enter(const Native& n, Regs& r);
  // The BIOS and DOS live in the ROM area for ever and run with the caller's interrupt flag,
  // which nothing of theirs changes (a program's handler they reach puts it back itself):
  // a plain call.
  void enter_platform(const Native& n, Regs& r) {
    keeping_callers_if(r, [&] { n.call(r); });
  }
  // Runs a platform handler, which returns with the caller's interrupt flag in its flags.
  template <class Call>
  void keeping_callers_if(Regs& r, Call call) {
    const bool saved = if_;
    call();
    r.set_flag(kFlagIF, saved);
  }
  FarPtr add_rom_native(std::unique_ptr<Native> n);
  void install_timer();
  void read_safe_point();
  // The next safe point reads the clock, whatever its last reading would answer.
  void read_clock_afresh() {
    clock_->take_unread();
    quiet_points_ = 0;
  }
  // Ports other than the window's, kept out of line so that the window's stay short.
  [[gnu::noinline]] uint8_t in_table(uint16_t port);
  [[gnu::noinline]] void out_table(uint16_t port, uint8_t v);
  void due(uint64_t ns);
  void tick_due();
  void serve_host(uint64_t ns);

  Memory mem_;
  Ports ports_;
  std::unique_ptr<Clock> clock_;
  // Each native lives on its own so that it stays put while it runs, also when it detaches
  // itself or is replaced: a native that leaves while any is running waits in retired_
  // until the outermost one returns.
  std::unordered_map<uint32_t, std::unique_ptr<Native>> natives_;
  std::vector<std::unique_ptr<Native>> retired_;
  int running_ = 0;
  void retire(std::unique_ptr<Native> n);
  // The natives called last, by linear address (direct-mapped; emptied by every attach and
  // detach): a BIOS call per character would otherwise pay a hash lookup each time.
  struct Recent {
    uint32_t at = ~0u;
    const Native* native = nullptr;
  };
  std::array<Recent, 64> recent_{};
  const Native* find_native(uint32_t at) {
    const Recent& slot = recent_[(at ^ at >> 6) % recent_.size()];
    return slot.at == at ? slot.native : find_native_slow(at);
  }
  const Native* find_native_slow(uint32_t at);
  // The native each vector reached last, keyed by the vector's value (emptied with recent_):
  // an INT finds its handler with one look at the table, and a platform handler of the ROM
  // area that is a plain function is called straight from it.
  struct Reached {
    uint32_t vector = 0;
    const Native* native = nullptr;
    PlainHandler plain = nullptr;
    void* owner = nullptr;
  };
  std::array<Reached, 256> reached_{};
  // An INT whose vector's native is not in reached_ as a plain ROM handler.
  [[gnu::noinline]] void int86_reached(uint8_t n, uint32_t vector, Regs& r);
  const Native* reach(uint8_t n, uint32_t vector);
  void enter_vector(const Native* native, Regs& r);
  void forget_natives() {
    recent_.fill({});
    reached_.fill({});
  }
  uint16_t next_rom_off_ = 0x1000;
  bool if_ = true;
  bool in_irq_ = false;
  uint64_t accounted_ = 0;     // ticks delivered or lost while interrupts were off
  uint64_t next_tick_ns_ = 0;  // when tick accounted_ + 1 is due (0: not worked out yet)
  uint64_t next_due_ns_ = 0;   // the sooner of the next tick and the next host service
  int quiet_points_ = 0;       // safe points to come that can find nothing due (after this one)
  std::function<void()> host_service_;
  uint64_t host_interval_ns_ = 0;
  uint64_t next_service_ns_ = UINT64_MAX;
  bool in_host_service_ = false;
  uint64_t delivered_ = 0;
  uint64_t activity_ = 0;
  uint64_t program_interrupts_ = 0;
  std::function<void()> tick_hook_;
  uint64_t hooked_tick_ = 0;  // the last tick the hook was called for
  std::array<uint64_t, 256> interrupt_counts_{};
};

}  // namespace pc
