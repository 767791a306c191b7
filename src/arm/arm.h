// ARM: the user's way into the coprocessor's world. It holds no state of its own: it checks
// that the resident is there and turns its options into client interrupt calls.
#pragma once

#include "pc/program.h"

namespace arm {

int arm_main(pc::Process& p);
pc::ProgramSpec arm_program();

}  // namespace arm
