// The resident core's own state: monitoring switches, the connection flags, the client
// interrupt it owns and the vector it displaced.
#pragma once

#include <cstdint>

namespace resident {

// `tubestate`: where the register-2 protocol stands between two serves.
enum : uint16_t {
  kTubeIdle = 0,
  kTubeReadPending = 1,  // a read-character request waits for a key
  kTubeFailed = 2,       // an error report to the coprocessor failed
  kTubeServing = 3,      // a request code was read and is being served
};

struct Core {
  // Monitoring switches (MONITOR and the debug commands set them).
  uint16_t dbug = 0;
  uint16_t r2_monitor_debug_flag = 0;
  uint16_t r2cli_debug_flag = 0;
  uint16_t adfs_debug_flag = 0;
  uint16_t malloc_debug_flag = 0;
  uint16_t tuber_debug = 0;
  uint16_t tubew_debug = 0;
  uint16_t armint_debug_flag = 0;
  // The DOS handle monitoring lines go to.
  uint16_t stddebug = 1;

  uint16_t exittodos = 0;
  uint16_t exitonexit = 0;
  uint16_t exit_status = 0;  // of the coprocessor's last exit request: 0 success
  // The first address above the coprocessor's memory, as its card reported it; 0 unknown.
  uint32_t arm_memory_top = 0;
  uint16_t tubestate = kTubeIdle;
  uint16_t using_stdio = 0;
  uint16_t ints_grabbed = 0;

  // The client interrupt and the vector that was there before it.
  uint16_t i_intnum = 0;
  uint16_t i_oldoff = 0;
  uint16_t i_oldseg = 0;
};

}  // namespace resident
