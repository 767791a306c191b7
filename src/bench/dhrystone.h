// DHRYSTONE: the Dhrystone 1.1 benchmark as a program of the PC.
#pragma once

#include "pc/program.h"

namespace bench {

pc::ProgramSpec dhrystone_program();

// The time of day in whole seconds as a DOS C library's time() reads it (INT 21h 2Ah, 2Ch).
long dos_time_seconds(pc::Process& p);

}  // namespace bench
