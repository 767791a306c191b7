// What a debugger asks of the CPU: breakpoints and watchpoints kept by the core (memory is
// never patched), single steps, faults shown to the debugger before the OS sees them, and
// holding the CPU. While active(), run() takes the debugging path (one instruction at a time
// when a point or a step needs it) and reports Stop::Debug when it holds; otherwise none of
// this costs the normal run anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace card::cpu {

enum class WatchKind : uint8_t { Write = 1, Read = 2, Access = 3 };

// Why the CPU is held.
enum class Halt : uint8_t {
  None,
  Attach,      // a debugger connected
  Start,       // a program was about to run its first instruction
  Interrupt,   // the debugger asked
  Breakpoint,  // at a breakpoint, before the instruction
  Step,        // the instruction asked for has run
  Watchpoint,  // before an instruction that touches a watched range
  Undefined,   // at an undefined instruction, before the OS reports it
  Abort,       // at an instruction whose access or fetch fell outside memory
};

struct Watchpoint {
  uint32_t address;
  uint32_t length;
  WatchKind kind;
  bool operator==(const Watchpoint&) const = default;
};

class Debug {
 public:
  static constexpr size_t kMaxBreakpoints = 4096;
  static constexpr size_t kMaxWatchpoints = 64;

  // Whether run() must take the debugging path: the one predicate every back end asks.
  bool active() const { return attached_ || halt_ != Halt::None || checks_each_instruction(); }
  // Whether each instruction must be looked at before it runs.
  bool checks_each_instruction() const {
    return step_ || step_done_ || !breakpoints_.empty() || !watchpoints_.empty();
  }

  // A debugger is connected: faults stop the CPU for it before the OS reports them.
  void set_attached(bool on) { attached_ = on; }
  bool attached() const { return attached_; }

  // False when the set is full.
  bool add_breakpoint(uint32_t address);
  void remove_breakpoint(uint32_t address) { breakpoints_.erase(address); }
  bool has_breakpoint(uint32_t address) const { return breakpoints_.count(address) != 0; }
  bool watching() const { return !watchpoints_.empty(); }
  // False when the set is full or the range is empty or wraps past 4 GiB.
  bool add_watchpoint(const Watchpoint& w);
  void remove_watchpoint(const Watchpoint& w);
  void clear_points();
  // After a Watchpoint halt: the first watched byte the instruction touches, and how the
  // watchpoint it lies in was set.
  uint32_t hit_address() const { return hit_address_; }
  WatchKind hit_kind() const { return hit_kind_; }

  // Holding: while held the CPU runs nothing and run() reports Stop::Debug at once.
  bool halted() const { return halt_ != Halt::None; }
  Halt halt_reason() const { return halt_; }
  void halt(Halt why) { halt_ = why; }
  // Runs again from pc: one instruction (a SWI with its OS call) when step, else on until a
  // point stops it. The instruction at pc runs without stopping at its own breakpoint, and a
  // fault held for the debugger there goes on to the OS. A watchpoint it touches holds it
  // again, as the hardware's do: a debugger steps over it with its watchpoints taken out.
  void resume(uint32_t pc, bool step);

  // Whether a program start holds the CPU at the program's first instruction.
  void set_hold_at_start(bool on) { hold_at_start_ = on; }
  // The OS is about to start a program.
  void program_starts() {
    if (hold_at_start_) halt_ = Halt::Start;
  }

  // The debugging run's questions. Whether to hold before the instruction at pc, given the
  // data access it would make (none: nullopt):
  struct Access {
    uint32_t address, size;
    bool read, write;
  };
  bool stops_before(uint32_t pc, const std::optional<Access>& access);
  // An instruction has run (a SWI counts, and so does a fault passed to the OS).
  void instruction_done() {
    resume_pc_.reset();
    if (step_) {
      step_ = false;
      step_done_ = true;
    }
  }
  // Whether a fault at pc goes to the debugger, which then holds; first: it is the first
  // instruction of the run. The fault held last goes on to the OS when run again.
  bool catches_fault(uint32_t pc, bool undefined, bool first);
  void run_ends() {
    resume_pc_.reset();
    pass_fault_ = false;
  }

 private:
  bool attached_ = false;
  bool hold_at_start_ = false;
  Halt halt_ = Halt::None;
  bool step_ = false;                  // one instruction to run, then hold
  bool step_done_ = false;             // it has run: hold before the next
  bool pass_fault_ = false;            // the fault at resume_pc_ goes to the OS
  std::optional<uint32_t> resume_pc_;  // the first instruction of a resumed run
  std::unordered_set<uint32_t> breakpoints_;
  std::vector<Watchpoint> watchpoints_;
  uint32_t hit_address_ = 0;
  WatchKind hit_kind_ = WatchKind::Write;
};

}  // namespace card::cpu
