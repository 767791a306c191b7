// OSBYTE 0 to 127.

#include <iterator>

#include "resident/display/devices.h"
#include "resident/display/timer_hook.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/open_files.h"
#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/osbyte.h"
#include "resident/oscalls/osbyte_call.h"
#include "resident/tube/errors.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kEvents = 10;

void version(Zembrin&, ByteCall& b) {
  b.x_out = 7;
  // The 7 is set in both cases; X = 0 additionally turns the result into the version error.
  if (b.x == 0) b.result = kErrVersion;
}

// The input sources: 0 the keyboard, 1 the serial line, 2 both.
void input_stream(Zembrin& z, ByteCall& b) {
  // An X above 2 changes no setting and writes no answer.
  if (b.x > 2) return;
  OsCalls& o = z.oscalls;
  b.x_out = o.input_stream;
  o.input_stream = static_cast<uint16_t>(b.x);
  o.ip_kbrd = b.x != 1;
  o.ip_rs232 = b.x != 0;
}

void cursor_keys(Zembrin& z, ByteCall& b) {
  // 0 stays 0, odd values become 1 and other even values 2, so X = 3 gives 1 and X = 4 gives 2. Y
  // returns this reduced mode, X the previous one.
  const int mode = b.x == 0 ? 0 : (b.x & 1) ? 1 : 2;
  b.x_out = z.oscalls.curs_edit;
  b.y_out = mode;
  z.oscalls.curs_edit = static_cast<uint16_t>(mode);
}

// Answers the old value in X and the new one in Y; the old value has to be read before the store.
void replace(ByteCall& b, uint16_t* variable) {
  b.x_out = *variable;
  b.y_out = b.x;
  *variable = static_cast<uint16_t>(b.x);
}

void printer_destination(Zembrin& z, ByteCall& b) {
  replace(b, &z.devices.lpt_destn);
}
void printer_ignore(Zembrin& z, ByteCall& b) {
  replace(b, &z.devices.lpt_ignore);
}

void serial_rate(Zembrin& z, ByteCall& b) {
  b.x_out = b.y_out = z.devices.rs_rate;
  // The current rate is already in the answer, so an X outside 1 to 8 works as a plain read. A
  // valid rate is stored before `init_rs232`, which is not passed it.
  if (b.x < 1 || b.x > 8) return;
  z.devices.rs_rate = static_cast<uint16_t>(b.x);
  init_rs232(z);
}

template <uint8_t Value>
void set_event(Zembrin& z, ByteCall& b) {
  // An X outside 0 to 9 is answered with the value that would have been stored, and the mask array
  // is not touched. Otherwise the old entry is returned: OSBYTE 14 on an entry of 0 answers 0 and
  // leaves FFh.
  if (b.x < 0 || b.x >= kEvents) {
    b.x_out = b.y_out = Value;
    return;
  }
  b.x_out = b.y_out = z.devices.event_mask[b.x];
  z.devices.event_mask[b.x] = Value;
}

void flush_buffers(Zembrin& z, ByteCall& b) {
  Devices& d = z.devices;
  // X = 0 empties all five queues; another X empties just the keyboard and serial receive queues.
  if (b.x == 0) {
    flush_queue(z, d.tx_que);
    flush_queue(z, d.s_que);
    flush_queue(z, d.lpt_que);
  }
  flush_queue(z, d.kb_que);
  flush_queue(z, d.rx_que);
}

void wait_tick(Zembrin& z, ByteCall&) {
  ms54(z);
}

void flush_buffer(Zembrin& z, ByteCall& b) {
  Devices& d = z.devices;
  // X is the position in this list, so the order is part of the call: 0 is the keyboard, 3 the
  // printer. `s_que` cannot be reached here, and other numbers do nothing.
  Queue* const queues[] = {&d.kb_que, &d.rx_que, &d.tx_que, &d.lpt_que};
  if (b.x >= 0 && b.x < static_cast<int>(std::size(queues))) flush_queue(z, *queues[b.x]);
}

// Handle 0 means no file is open. Zeroing the variable after the close keeps a second call from
// closing the same handle again.
void close_handle(Zembrin& z, uint16_t* handle) {
  if (*handle == 0) return;
  adfs_close(z, *handle);
  *handle = 0;
}

void close_exec_spool(Zembrin& z, ByteCall&) {
  close_handle(z, &z.oscalls.exec_handle);
  close_handle(z, &z.output.spool_handle);
}

void clear_escape(Zembrin& z, ByteCall&) {
  z.oscalls.esc_flag = 0;
  wr_reg1(z, kEscapeClear);
}

void set_escape(Zembrin& z, ByteCall&) {
  z.oscalls.esc_flag = 1;
  wr_reg1(z, kEscapeSet);
}

void acknowledge_escape(Zembrin& z, ByteCall& b) {
  b.x_out = 0;
  // X answers FFh if an escape was pending, and only then are the exec file closed and
  // `adfs_flush` called. The clear message below goes out in both cases.
  if (z.oscalls.esc_flag == 1) {
    b.x_out = 0xFF;
    z.oscalls.esc_flag = 0;
    close_handle(z, &z.oscalls.exec_handle);
    adfs_flush(z);
  }
  wr_reg1(z, kEscapeClear);
}

void end_of_file(Zembrin& z, ByteCall& b) {
  int flag = 0;
  // A failed call counts as end of file, so X is 0 only when the call succeeds and `flag` is not
  // 1.
  b.x_out = adfs_eof(z, static_cast<uint16_t>(b.x), flag) != 0 || flag == 1 ? 1 : 0;
}

constexpr ByteEntry kLow[] = {
    {0, version},          {2, input_stream},         {3, output_stream},
    {4, cursor_keys},      {5, printer_destination},  {6, printer_ignore},
    {7, serial_rate},      {8, serial_rate},          {13, set_event<0x00>},
    {14, set_event<0xFF>}, {15, flush_buffers},       {19, wait_tick},
    {21, flush_buffer},    {119, close_exec_spool},   {124, clear_escape},
    {125, set_escape},     {126, acknowledge_escape}, {127, end_of_file},
};

}  // namespace

int sbyt(Zembrin& z, int a, int x, int y, int* x_out, int* y_out, int* carry) {
  return serve_osbyte(z, "sbyt", kLow, std::size(kLow), a, x, y, x_out, y_out, carry);
}

}  // namespace resident
