// The programs the PC can run by name.
#pragma once

#include "pc/pc.h"

namespace frontend {

void register_programs(pc::Pc& machine);

}  // namespace frontend
