// What every client program of the resident links: the test and the setting of the resident
// signature, and the client interrupt call.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace client {

// The resident's signature: the vector of INT 65h, never called, set to 0929h:04D2h.
inline constexpr uint8_t kSignatureInt = 0x65;
inline constexpr uint16_t kSignatureSeg = 0x0929;
inline constexpr uint16_t kSignatureOff = 0x04D2;
// The client interrupt.
inline constexpr uint8_t kArmInt = 0x64;

// Its functions, by the number in AX.
enum : uint16_t {
  ZEMBRIN = 0,
  ARMWORLD = 1,
  ARMTYPE = 2,
  ARMRESET = 3,
  ARMKEYS = 4,
  ARMLOADM = 5,
  ARMSAVEM = 6,
  ARMRUN = 7,
  ARMSERVE = 8,
  ARMPOLL = 9,
  ARMEXEC = 10,
  ARMRDCH = 11,
  ARMWRCH = 12,
  ARMSEND = 13,
  ARMRECV = 14,
  ARMBUSY = 15,
  ARMEVENT = 16,
  ARMERROR = 17,
  ARMPORT = 18,
  kClientFunctions = 19,
};

// 1 when the signature is present, else 0.
int chkrrsig(pc::Machine& m);
void setrrsig(pc::Machine& m);
// INT 64h with AX and DX; the low byte of the AX that comes back.
int armintcall(pc::Machine& m, uint16_t ax, uint16_t dx);

}  // namespace client
