// OSWORD: calls whose parameters fill a block. The coprocessor sends A, the number n of block
// bytes it sends, the bytes (top of the block first) and the number r it wants back; exactly
// r bytes go back, top first.
#pragma once

#include <cstdint>

#include "pc/regs.h"

namespace resident {

struct Zembrin;

// Block bytes that fit the request and reply buffers; larger blocks are refused.
constexpr int kWordBlockMax = 48;

// A WORDNO request as it arrived: A, n, the n bytes, r. 0, or the reply's time-out.
int r2_word(Zembrin& z, const uint8_t* buffer);

// OSWORD 14's two forms, written into the 24 bytes of the block (byte k at reply[23 - k]).
void clock_string(Zembrin& z, uint8_t* reply);
void clock_fields(Zembrin& z, uint8_t* reply);

// Any PC software interrupt with the registers of the record, which gets them back after it.
void pcint(Zembrin& z, int number, pc::Regs& record);

}  // namespace resident
