// Turns an instruction word into its handler and operands.
#pragma once

#include <cstdint>

#include "card/cpu/core.h"

namespace card::cpu {

// Decodes op, found at address addr. Words that are not ARMv4 instructions, or whose
// register use the architecture leaves unpredictable, decode to the undefined instruction.
void decode(Decoded& d, uint32_t op, uint32_t addr);

// Whether the core executes op as an instruction rather than refusing it as undefined.
bool defined(uint32_t op);

}  // namespace card::cpu
