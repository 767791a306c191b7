/*
 * Fills the given machine's program list with the benchmark, the resident program, the arm program
 * and three demonstrations, each built by its own module and added in turn.
 */
#include "frontend/programs.h"

#include "arm/arm.h"
#include "bench/dhrystone.h"
#include "demos/demos.h"
#include "resident/core/zembrin_main.h"

namespace frontend {

void register_programs(pc::Pc& machine) {
  machine.programs().add(bench::dhrystone_program());
  machine.programs().add(resident::zembrin_program());
  machine.programs().add(arm::arm_program());
  machine.programs().add(demos::kovap_program());
  machine.programs().add(demos::lumep_program());
  machine.programs().add(demos::nirep_program());
}

}  // namespace frontend
