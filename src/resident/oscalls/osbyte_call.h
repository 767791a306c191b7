// What an OSBYTE handler works on, and the table rows that the two dispatchers walk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resident/oscalls/osbyte.h"

namespace resident {

struct Zembrin;

struct ByteCall {
  int a, x, y;
  int x_out, y_out, carry;
  int result;
};

using ByteFn = void (*)(Zembrin&, ByteCall&);

struct ByteEntry {
  uint8_t a;
  ByteFn fn;
};

// Rule R: X = old, Y = old >> 8 (arithmetic); rule R2: X = Y = old. Both write
// (old AND Y) XOR X.
template <typename T>
void rule_r(ByteCall& b, T* variable) {
  const int old = static_cast<int16_t>(rd_wr_fl(variable, b.x, b.y));
  b.x_out = old & 0xFFFF;
  b.y_out = old >> 8;
}
template <typename T>
void rule_r2(ByteCall& b, T* variable) {
  b.x_out = b.y_out = rd_wr_fl(variable, b.x, b.y);
}
// OSBYTE 3 and 236: rule R2 on `output_stream`, then the stream switches follow it.
void output_stream(Zembrin& z, ByteCall& b);
// X and Y both set to fixed values.
template <int X, int Y>
void fixed(Zembrin&, ByteCall& b) {
  b.x_out = X;
  b.y_out = Y;
}

int serve_osbyte(Zembrin& z, const char* name, const ByteEntry* table, size_t rows, int a, int x,
                 int y, int* x_out, int* y_out, int* carry);

constexpr int kCarry = 0x80;

// OSBYTE 129: a key read within a time limit.
void osbyte_inkey(Zembrin& z, ByteCall& b);

}  // namespace resident
