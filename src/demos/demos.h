// The demonstration programs: PC programs that drive the coprocessor through the client
// interrupt once the resident is loaded.
#pragma once

#include "pc/program.h"

namespace demos {

// KOVAP: runs kovaa on the coprocessor and swaps a text with it as pseudo-file blocks.
pc::ProgramSpec kovap_program();
// LUMEP: runs lumea and swaps a text with it through coprocessor memory and two flag words.
pc::ProgramSpec lumep_program();
// NIREP: a minimal terminal on the coprocessor, polling and serving one request at a time.
pc::ProgramSpec nirep_program();

}  // namespace demos
