#include "frontend/programs.h"

#include "bench/dhrystone.h"

namespace frontend {

void register_programs(pc::Pc& machine) {
  machine.programs().add(bench::dhrystone_program());
}

}  // namespace frontend
