// The resident program's whole state: one record per subsystem, held together so that a
// machine can carry its own copy and tests can build one without booting anything else.
// Every routine of the resident takes it as its first argument.
#pragma once

#include "resident/core/platform.h"
#include "resident/filing/filing_state.h"

namespace resident {

struct Zembrin {
  explicit Zembrin(Platform p) : pc(p) {}

  Platform pc;
  Filing filing;
};

}  // namespace resident
