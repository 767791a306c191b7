// The keyboard queue, input events, and the characters OSRDCH reads: the exec file first,
// then the keyboard or the serial input.

#include <iterator>

#include "resident/display/devices.h"
#include "resident/display/messages.h"
#include "resident/filing/open_files.h"
#include "resident/oscalls/keyboard.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kBgetFromEof = -156;
constexpr int kEsc = 27;

}  // namespace

void save_kbchar(Zembrin& z, int c) {
  Queue& q = z.devices.kb_que;
  if (q.q_free == 0) {
    event(z, kEventBufferFull, 0, c);
    return;
  }
  fill_queue(z, q, c);
  event(z, kEventKeyEntered, 0, c);
}

void event(Zembrin& z, int a, int x, int y) {
  if (a < 0 || a >= static_cast<int>(std::size(z.devices.event_mask))) return;
  if (z.devices.event_mask[a] != 0xFF) return;
  // The timer's events go on register 1 as well: none of their bytes may fall inside ours.
  z.pc.disable();
  const uint16_t bytes[] = {0x00, static_cast<uint16_t>(y & 0xFF), static_cast<uint16_t>(x & 0xFF),
                            static_cast<uint16_t>(a)};
  for (uint16_t b : bytes) {
    if (wr_reg1(z, b) != 0) break;
  }
  z.pc.enable();
}

int exec_get(Zembrin& z, int* c) {
  uint8_t byte = 0;
  const uint16_t handle = z.oscalls.exec_handle;
  const int rc = adfs_bget(z, handle, byte);
  if (rc == 0) {
    *c = byte;
    return 0;
  }
  if (rc == kBgetFromEof) {
    if (adfs_close(z, handle) == 0) z.oscalls.exec_handle = 0;
    return -1;
  }
  output_error_strings(z, "Read error on exec file.\n");
  adfs_close(z, handle);
  z.oscalls.exec_handle = 0;
  return -1;
}

int ip_get(Zembrin& z) {
  int c = 0;
  if (z.oscalls.exec_handle != 0 && exec_get(z, &c) == 0) return c;
  return wait_input(z);
}

int wait_input(Zembrin& z) {
  Devices& d = z.devices;
  for (;;) {
    io_check(z);
    if (z.oscalls.esc_flag == 1) return kEsc;
    if (z.core.exittodos) return 0;
    if (z.oscalls.ip_kbrd && d.kb_que.q_count > 0) return read_queue(z, d.kb_que);
    if (z.oscalls.ip_rs232 && d.rx_que.q_count > 0) return read_queue(z, d.rx_que);
  }
}

}  // namespace resident
