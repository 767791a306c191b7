// The debugging run: taken while a debugger is attached or has points set. With nothing to
// check per instruction it is the normal run, faults aside; otherwise each instruction is
// looked at before it runs alone.
#include <optional>

#include "card/cpu/access.h"
#include "card/cpu/arm.h"
#include "card/cpu/bus.h"
#include "card/cpu/core.h"

namespace card::cpu {
namespace {

bool is_fault(Stop s) {
  return s == Stop::Undefined || s == Stop::PrefetchAbort || s == Stop::DataAbort;
}

std::optional<Debug::Access> next_access(const Core& c) {
  const uint32_t pc = c.r[15];
  if ((pc >> 2) >= c.code_words) return std::nullopt;
  return data_access(word_at(c, pc), pc, c.r, c.flags);
}

}  // namespace

RunResult Arm::run_debug(uint64_t max_instructions) {
  Debug& g = debug_;
  Core& c = *core_;
  RunResult result{Stop::Debug, 0};
  if (g.halted()) return result;
  const uint32_t start = c.r[15];
  if (!g.checks_each_instruction()) {
    result = interpret(max_instructions);
  } else {
    result.reason = Stop::Budget;
    while (result.executed < max_instructions) {
      if (g.stops_before(c.r[15], g.watching() ? next_access(c) : std::nullopt)) {
        result.reason = Stop::Debug;
        break;
      }
      const RunResult one = interpret(1);
      result.executed += one.executed;
      if (one.reason != Stop::Budget) {
        result.reason = one.reason;
        result.swi = one.swi;
        result.fault_address = one.fault_address;
        break;
      }
      g.instruction_done();
    }
  }
  if (is_fault(result.reason) && g.catches_fault(c.r[15], result.reason == Stop::Undefined,
                                                 result.executed == 0 && c.r[15] == start)) {
    result.reason = Stop::Debug;
  } else if (result.reason == Stop::Swi || is_fault(result.reason)) {
    g.instruction_done();
  }
  g.run_ends();
  return result;
}

}  // namespace card::cpu
