#include "frontend/programs.h"

namespace frontend {

void register_programs(pc::Pc& /*machine*/) {}

}  // namespace frontend
