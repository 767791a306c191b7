#include "resident/display/devices.h"

#include <array>

#include "resident/display/bios_primitives.h"
#include "resident/layout.h"
#include "resident/oscalls/keyboard.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint16_t kAuxHandle = 3;
constexpr uint16_t kPrnHandle = 4;
constexpr uint8_t kScanEsc = 0x01;

// BIOS parameter bits for the 6850 word formats, indexed by control register bits 2-4.
constexpr std::array<uint8_t, 8> word_format = {
    0x1E,  // 7 bits, even parity, 2 stop
    0x0E,  // 7 bits, odd parity, 2 stop
    0x1A,  // 7 bits, even parity, 1 stop
    0x0A,  // 7 bits, odd parity, 1 stop
    0x07,  // 8 bits, no parity, 2 stop
    0x03,  // 8 bits, no parity, 1 stop
    0x1B,  // 8 bits, even parity, 1 stop
    0x0B,  // 8 bits, odd parity, 1 stop
};
// BIOS rate bits for the serial rate codes 0 to 8 (110 to 9600 baud).
constexpr std::array<uint8_t, 9> rate_bits = {0x00, 0x00, 0x20, 0x40, 0x80, 0xA0, 0xC0, 0xE0, 0xE0};

void put_byte(Zembrin& z, uint16_t handle, int c) {
  z.pc.poke(layout::kDeviceByte, static_cast<uint8_t>(c));
  pc::Regs r = z.pc.regs();
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = 1;
  r.dx = layout::kDeviceByte;
  z.pc.int86(0x21, r);
}

int handle_status(Zembrin& z, uint16_t function, uint16_t handle) {
  pc::Regs r = z.pc.regs();
  r.ax = function;
  r.bx = handle;
  z.pc.int86(0x21, r);
  return r.cf() ? 0 : r.al();
}

bool ignored(int c, int ignore) {
  return ignore != kNoIgnore && static_cast<uint8_t>(c) == static_cast<uint8_t>(ignore);
}

void send_serial_byte(Zembrin& z) {
  Devices& d = z.devices;
  if (d.tx_que.q_data && tx_stat(z)) tx_out(z, read_queue(z, d.tx_que), kNoIgnore);
}

// While a device keeps the output waiting the keys are still served, and Ctrl+Esc gives up
// on a device that never becomes ready: it asks to leave for DOS, as it does everywhere else,
// even where a client has switched that off for the coprocessor's own keys.
bool device_wait_abandoned(Zembrin& z) {
  if (z.core.exittodos) return true;
  const int key = kb_peek(z);
  if (key < 0) return false;
  if ((key >> 8) != kScanEsc || (kb_status(z) & kShiftCtrl) == 0) {
    kb_step(z);
    return z.core.exittodos != 0;
  }
  kb_get(z);
  z.core.exittodos = 1;
  return true;
}

}  // namespace

bool serial_stream_on(const Zembrin& z) {
  return z.output.op_rs232 == 1;
}

bool printer_stream_on(const Zembrin& z) {
  return z.output.op_lpt != 0 && (z.output.lpt_enable != 0 || z.devices.lpt_toggle != 0);
}

void io_check(Zembrin& z) {
  if (kb_poll(z)) {
    kb_step(z);
    return;
  }
  Devices& d = z.devices;
  if (d.lpt_que.q_data) empty_lpt(z);
  send_serial_byte(z);
  if (!d.rx_que.q_full && rx_stat(z)) {
    const int c = rx_in(z);
    if (c >= 0) fill_queue(z, d.rx_que, c);
  }
}

void dev_out(Zembrin& z, int c) {
  Devices& d = z.devices;
  const bool serial = serial_stream_on(z);
  const bool printer = printer_stream_on(z);
  for (;;) {
    const bool ready = !(serial && d.tx_que.q_full) && !(printer && d.lpt_que.q_full);
    if (d.lpt_que.q_data) empty_lpt(z);
    send_serial_byte(z);
    if (ready) break;
    if (device_wait_abandoned(z)) {
      // What the dead device holds is dropped so that output can go on to the way out.
      if (serial && d.tx_que.q_full) flush_queue(z, d.tx_que);
      if (printer && d.lpt_que.q_full) flush_queue(z, d.lpt_que);
      break;
    }
  }
  if (serial) fill_queue(z, d.tx_que, c);
  if (printer) fill_queue(z, d.lpt_que, c);
}

void empty_lpt(Zembrin& z) {
  Devices& d = z.devices;
  switch (d.lpt_destn) {
    case kLptSink:
      read_queue(z, d.lpt_que);
      break;
    case kLptParallel:
      if (lpt_stat(z)) lpt_out(z, read_queue(z, d.lpt_que), d.lpt_ignore);
      break;
    case kLptSerial:
      // While the serial stream is on, printer bytes bound for the line would be mixed into
      // it: they are thrown away instead.
      if (serial_stream_on(z))
        read_queue(z, d.lpt_que);
      else if (tx_stat(z))
        tx_out(z, read_queue(z, d.lpt_que), d.lpt_ignore);
      break;
    default:
      break;
  }
}

void lpt_out(Zembrin& z, int c, int ignore) {
  if (!ignored(c, ignore)) put_byte(z, kPrnHandle, c);
}

int lpt_stat(Zembrin& z) {
  return handle_status(z, 0x4407, kPrnHandle);
}

void tx_out(Zembrin& z, int c, int ignore) {
  if (!ignored(c, ignore)) put_byte(z, kAuxHandle, c);
}

int tx_stat(Zembrin& z) {
  return handle_status(z, 0x4407, kAuxHandle);
}

int rx_stat(Zembrin& z) {
  return handle_status(z, 0x4406, kAuxHandle);
}

int rx_in(Zembrin& z) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x3F00;
  r.bx = kAuxHandle;
  r.cx = 1;
  r.dx = layout::kDeviceByte;
  z.pc.int86(0x21, r);
  if (r.cf() || r.ax != 1) return -1;
  return z.pc.peek(layout::kDeviceByte);
}

void init_rs232(Zembrin& z) {
  const Devices& d = z.devices;
  const size_t rate = d.rs_rate < rate_bits.size() ? d.rs_rate : rate_bits.size() - 1;
  do_rs232(z, static_cast<uint8_t>(word_format[(d.cr6850 >> 2) & 7] | rate_bits[rate]));
}

void do_rs232(Zembrin& z, uint8_t p) {
  pc::Regs r = z.pc.regs();
  r.ax = p;
  r.dx = 0;
  z.pc.int86(0x14, r);
}

}  // namespace resident
