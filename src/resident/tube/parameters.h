// The parameter blocks and strings of register-2 requests, and the four-byte values inside
// them.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// A string that did not fit its buffer.
inline constexpr int kStringTooLong = -527;

// Reads `count` bytes in the order they arrive, stopping at the first time-out; `received`
// gets how many came. 0, or -526.
int rd_parms_reg2(Zembrin& z, uint8_t* buf, int count, int* received);
int wr_parms_reg2(Zembrin& z, const uint8_t* buf, int count);
// A text ended by carriage return, line feed or NUL, stored with a NUL; up to size - 1
// characters fit. 0, -526, or -527 after the rest of a longer text has been read and dropped.
int rdstr_reg2(Zembrin& z, char* buf, int size);
// The text and a NUL; the result is that of the NUL's write.
int wrstr_reg2(Zembrin& z, const char* text);

// Four bytes of buf from `index` as a 32-bit value: step +1 least significant first, step -1
// most significant first.
void get_qbyte(const uint8_t* buf, int index, int step, uint32_t* value);
void qbyte(uint8_t* buf, int index, int step, uint32_t value);

}  // namespace resident
