// OSBYTE: small system settings read and written by number, with two byte parameters X and
// Y, answered with new X and Y and a carry (0 or 80h).
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// Numbers below 128 go to `sbyt`, the rest to `byt`. Each returns 0, "Unknown OSBYTE" for a
// number it does not serve, or the version error for OSBYTE 0 with X = 0.
int osbyte(Zembrin& z, int a, int x, int y, int* x_out, int* y_out, int* carry);
int sbyt(Zembrin& z, int a, int x, int y, int* x_out, int* y_out, int* carry);
int byt(Zembrin& z, int a, int x, int y, int* x_out, int* y_out, int* carry);

// old = variable; variable = (old AND y) XOR x; returns old (as a 16-bit value).
template <typename T>
int rd_wr_fl(T* variable, int x, int y) {
  const uint16_t old = static_cast<uint16_t>(*variable);
  *variable = static_cast<T>((old & y) ^ x);
  return old;
}

// The two register-2 exchanges: SBYTENO from the bytes X, A (reply X) and BYTENO from X, Y, A
// (reply carry, Y, X). The reply's time-out is returned in place of the handler's result.
int r2_sbyte(Zembrin& z, const uint8_t* buffer);
int r2_byte(Zembrin& z, const uint8_t* buffer);

}  // namespace resident
