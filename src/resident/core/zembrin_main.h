// ZEMBRIN, the resident program: started once from the DOS prompt, it initialises the card
// through its own client interrupt and stays resident to serve it.
#pragma once

#include "pc/program.h"

namespace resident {

int zembrin_main(pc::Process& p);
pc::ProgramSpec zembrin_program();

}  // namespace resident
