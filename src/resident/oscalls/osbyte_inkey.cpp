// OSBYTE 129: a key within a time limit, counted in timer ticks of about 55 ms.

#include "resident/display/devices.h"
#include "resident/display/timer_hook.h"
#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/osbyte_call.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kMachineType = 0xAF;

void answer(ByteCall& b, int x, int y, int carry) {
  b.x_out = x;
  b.y_out = y;
  b.carry = carry;
}

}  // namespace

void osbyte_inkey(Zembrin& z, ByteCall& b) {
  if (b.y == 0xFF) {
    // No key scan of single keys here; X = 0 asks which machine this is.
    answer(b, b.x == 0 ? kMachineType : 0, 0, kCarry);
    return;
  }
  const int32_t limit = static_cast<int16_t>((b.y << 8) | b.x);
  const int32_t ticks = (limit * 3) >> 4;
  for (int32_t waited = 0;; ++waited) {
    io_check(z);
    if (z.core.exittodos) return answer(b, 0, 0xFF, kCarry);
    if (z.oscalls.esc_flag) return answer(b, 0, 27, kCarry);
    int c = 0;
    if (z.oscalls.exec_handle != 0) {
      if (exec_get(z, &c) == 0) return answer(b, c, 0, 0);
    } else if (z.devices.kb_que.q_count > 0) {
      return answer(b, read_queue(z, z.devices.kb_que), 0, 0);
    }
    ms54(z);
    if (waited >= ticks) return answer(b, 0, 0xFF, kCarry);
  }
}

}  // namespace resident
