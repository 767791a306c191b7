// The client interrupt's nineteen functions: a function number in AX, further inputs in the
// other registers, the result code back in AX.
#pragma once

#include <cstdint>

#include "client/client.h"

namespace resident {

struct Zembrin;
class Frame;

// Result codes in AX.
enum : uint16_t {
  kArmOk = 0,
  kArmNoCard = 0x21,  // also: the reset failed (function 3)
  kArmInitFailed = 0x22,
  kArmUnknownFunction = 0x31,
  kArmNothingPending = 0x41,
  kArmRequestPending = 0x42,
  kArmRequestFailed = 0x43,
  kArmWaitsForKey = 0x44,
  kArmCharWaiting = 0x46,
  kArmCommandFailed = 0x51,
  kArmExecFailed = 0x52,
  kArmKeyboardFull = 0x61,
  kArmNoChar = 0x62,
  kArmRefusedWorld = 0x70,
  kArmRefusedType = 0x71,
  kArmRefusedKeys = 0x72,
  kArmRefusedRun = 0x73,
  kArmBlockFailed = 0x80,
  kArmEventTimeout = 0x91,
  kArmErrorFailed = 0x92,
  kArmBadPort = 0x93,
};

// The dispatcher: reads the function and its inputs from the frame and leaves its results
// there.
void armintrout(Zembrin& z, Frame& frame);

}  // namespace resident
