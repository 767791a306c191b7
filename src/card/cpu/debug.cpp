/*
 * Decides when the CPU is held for a debugger and records why in halt_. resume sets up the next
 * run, stops_before is asked ahead of an instruction, and catches_fault is asked about a fault.
 * resume_pc_ lets the first resumed instruction past the stop it was held at.
 */
#include "card/cpu/debug.h"

#include <algorithm>

namespace card::cpu {

bool Debug::add_breakpoint(uint32_t address) {
  if (breakpoints_.size() >= kMaxBreakpoints && !has_breakpoint(address)) return false;
  breakpoints_.insert(address);
  return true;
}

bool Debug::add_watchpoint(const Watchpoint& w) {
  // Address 0xFFFFFFFF with length 1 ends exactly at 4 GiB and is accepted; length 2 is refused.
  if (w.length == 0 || w.address + uint64_t{w.length} > (uint64_t{1} << 32)) return false;
  if (std::find(watchpoints_.begin(), watchpoints_.end(), w) != watchpoints_.end()) return true;
  if (watchpoints_.size() >= kMaxWatchpoints) return false;
  watchpoints_.push_back(w);
  return true;
}

void Debug::remove_watchpoint(const Watchpoint& w) {
  std::erase(watchpoints_, w);
}

void Debug::clear_points() {
  breakpoints_.clear();
  watchpoints_.clear();
}

void Debug::resume(uint32_t pc, bool step) {
  // Must be worked out before halt_ is cleared.
  pass_fault_ = halt_ == Halt::Undefined || halt_ == Halt::Abort;
  halt_ = Halt::None;
  resume_pc_ = pc;
  step_ = step;
  step_done_ = false;
}

bool Debug::stops_before(uint32_t pc, const std::optional<Access>& access) {
  // Tested first, so a step that lands on a breakpoint reports Step.
  if (step_done_) {
    step_done_ = false;
    halt_ = Halt::Step;
    return true;
  }
  if (has_breakpoint(pc) && resume_pc_ != pc) {
    halt_ = Halt::Breakpoint;
    return true;
  }
  if (!access) return false;
  const uint64_t lo = access->address, hi = lo + access->size;
  for (const Watchpoint& w : watchpoints_) {
    const bool kind_matches = (w.kind == WatchKind::Write && access->write) ||
                              (w.kind == WatchKind::Read && access->read) ||
                              (w.kind == WatchKind::Access && (access->read || access->write));
    const uint64_t wlo = w.address, whi = wlo + w.length;
    // Ranges are half-open: a word read at 0x1000 meets a watch on 0x1002, and the hit address is
    // 0x1002.
    if (!kind_matches || hi <= wlo || whi <= lo) continue;
    hit_address_ = static_cast<uint32_t>(std::max(lo, wlo));
    hit_kind_ = w.kind;
    halt_ = Halt::Watchpoint;
    return true;
  }
  return false;
}

bool Debug::catches_fault(uint32_t pc, bool undefined, bool first) {
  if (!attached_) return false;
  // Lets through only the fault already shown, at the resumed instruction.
  if (first && pass_fault_ && resume_pc_ == pc) return false;
  halt_ = undefined ? Halt::Undefined : Halt::Abort;
  return true;
}

}  // namespace card::cpu
