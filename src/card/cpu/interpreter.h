// The interpreter's run loop, which the translator also falls back on.
#pragma once

#include <cstdint>

#include "card/cpu/arm.h"
#include "card/cpu/core.h"

namespace card::cpu {

// Arm::run() on the interpreter: executes up to max_instructions from c.r[15].
RunResult interpret(Core& c, uint64_t max_instructions);

}  // namespace card::cpu
