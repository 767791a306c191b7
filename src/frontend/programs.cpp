#include "frontend/programs.h"

#include "arm/arm.h"
#include "bench/dhrystone.h"
#include "resident/core/zembrin_main.h"

namespace frontend {

void register_programs(pc::Pc& machine) {
  machine.programs().add(bench::dhrystone_program());
  machine.programs().add(resident::zembrin_program());
  machine.programs().add(arm::arm_program());
}

}  // namespace frontend
