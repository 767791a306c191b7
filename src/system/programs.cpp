/*
 * Hands the PC the benchmark, resident, ARM and demo programs one by one; the system's constructor
 * calls this only when the config's programs flag is set.
 */
#include "arm/arm.h"
#include "bench/dhrystone.h"
#include "demos/demos.h"
#include "resident/core/zembrin_main.h"
#include "system/system.h"

namespace vantrel {

void register_programs(pc::Pc& pc) {
  pc.programs().add(bench::dhrystone_program());
  pc.programs().add(resident::zembrin_program());
  pc.programs().add(arm::arm_program());
  pc.programs().add(demos::kovap_program());
  pc.programs().add(demos::lumep_program());
  pc.programs().add(demos::nirep_program());
}

}  // namespace vantrel
