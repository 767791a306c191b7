// The display and device subsystem's state records: the VDU driver, the two screen worlds,
// and the queues, devices, clock and timer.
#pragma once

#include "resident/display/devices_state.h"
#include "resident/display/screens_state.h"
#include "resident/display/vdu_state.h"
