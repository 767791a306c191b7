// The data memory an instruction is about to touch, worked out from its word and the
// registers before it runs, so that watchpoints cost the core's own handlers nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "card/cpu/debug.h"

namespace card::cpu {

// The access made by the instruction op at pc, with registers r (r[15] is not read: the
// instruction sees pc + 8) and flags N Z C V in bits 31-28. None for an instruction that does
// not touch memory or whose condition fails. Word and halfword accesses cover the aligned
// unit the core reads or writes; a block transfer covers every word it moves.
std::optional<Debug::Access> data_access(uint32_t op, uint32_t pc, const uint32_t r[16],
                                         uint32_t flags);

}  // namespace card::cpu
