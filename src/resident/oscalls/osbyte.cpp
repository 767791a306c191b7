// The two OSBYTE dispatchers' shared frame and the register-2 exchanges.

#include "resident/oscalls/osbyte.h"

#include "resident/display/messages.h"
#include "resident/oscalls/monitor.h"
#include "resident/oscalls/osbyte_call.h"
#include "resident/tube/errors.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

void output_stream(Zembrin& z, ByteCall& b) {
  rule_r2(b, &z.output.output_stream);
  // This runs after the rule so that it sees the new stream setting; a call that only reads the
  // setting runs it too.
  op_change(z);
}

int serve_osbyte(Zembrin& z, const char* name, const ByteEntry* table, size_t rows, int a, int x,
                 int y, int* x_out, int* y_out, int* carry) {
  // The results start as the caller's X and Y with carry clear, so a handler sets only what it
  // changes.
  ByteCall b{a, x, y, x, y, 0, 0};
  const ByteEntry* e = table;
  while (e != table + rows && e->a != a) ++e;
  if (e != table + rows) {
    e->fn(z, b);
  } else {
    b.x_out = b.y_out = 0;
    b.carry = kCarry;
    b.result = kErrUnknownOsbyte;
    r2_monitor(z, "%s: Unrecognised OSBYTE (A X Y) = (%d %d %d)\n", name, a, x, y);
  }
  *x_out = b.x_out;
  *y_out = b.y_out;
  *carry = b.carry;
  r2_monitor(z, "%s: (A, X, Y) = (%d %d %d) returned (X, Y, C) = (%d %d 0x%x)\n", name, a, x, y,
             b.x_out & 0xFF, b.y_out & 0xFF, b.carry & 0xFF);
  return b.result;
}

int osbyte(Zembrin& z, int a, int x, int y, int* x_out, int* y_out, int* carry) {
  // The halves have separate tables, split at 128.
  return a < 128 ? sbyt(z, a, x, y, x_out, y_out, carry) : byt(z, a, x, y, x_out, y_out, carry);
}

int r2_sbyte(Zembrin& z, const uint8_t* buffer) {
  int x = 0, y = 0, carry = 0;
  // The short request holds X and then A; it has no Y, so 0 is passed, and only X is sent back.
  const int rc = sbyt(z, buffer[1], buffer[0], 0, &x, &y, &carry);
  const int w = wr_reg2(z, static_cast<uint16_t>(x & 0xFF));
  // The reply goes out even for an unrecognised call, and a failed write takes precedence over the
  // call's own result.
  return w != 0 ? w : rc;
}

int r2_byte(Zembrin& z, const uint8_t* buffer) {
  int x = 0, y = 0, carry = 0;
  const int rc = byt(z, buffer[2], buffer[0], buffer[1], &x, &y, &carry);
  // The reply order is carry, Y, X, while the request came as X, Y, A.
  const uint8_t reply[3] = {static_cast<uint8_t>(carry), static_cast<uint8_t>(y),
                            static_cast<uint8_t>(x)};
  const int w = wr_parms_reg2(z, reply, 3);
  return w != 0 ? w : rc;
}

}  // namespace resident
