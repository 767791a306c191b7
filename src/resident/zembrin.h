// The resident program's whole state: one record per subsystem, held together so that a
// machine can carry its own copy and tests can build one without booting anything else.
// Every routine of the resident takes it as its first argument.
#pragma once

#include "resident/cli/cli_state.h"
#include "resident/core_state.h"
#include "resident/display/display_state.h"
#include "resident/display/output_state.h"
#include "resident/filing/filing_state.h"
#include "resident/heap.h"
#include "resident/oscalls/oscalls_state.h"
#include "resident/platform.h"
#include "resident/tube/tube_state.h"

namespace resident {

struct Zembrin {
  explicit Zembrin(Platform p) : pc(p) {}

  Platform pc;
  Core core;
  Heap heap;
  Tube tube;
  Output output;
  Vdu vdu;
  Screens screens;
  Devices devices;
  Filing filing;
  OsCalls oscalls;
  Cli cli;
};

}  // namespace resident
