// One OSWORD call as its handlers see it: the received bytes in their order of arrival and the
// reply bytes in their order of sending, with the block offsets of the expected sizes.
#pragma once

#include <cstdint>

#include "resident/oscalls/osword.h"

namespace resident {

struct WordCall {
  int a = 0, n = 0, r = 0;
  uint8_t received[kWordBlockMax] = {};
  uint8_t reply[kWordBlockMax] = {};

  // Block byte k of a block of `size` bytes (at most 24), as received or as it goes back.
  uint8_t in(int size, int k) const { return received[size - 1 - k]; }
  void out(int size, int k, int v) { reply[size - 1 - k] = static_cast<uint8_t>(v); }
};

// OSWORD 128.
void osword_intcall(Zembrin& z, WordCall& w);
// True for the vectors of the client interrupt and the resident signature: how every client
// finds this resident, so the coprocessor may not move them (OSWORD 6 and 128).
bool own_vector(const Zembrin& z, int vector);

}  // namespace resident
