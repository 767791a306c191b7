// OSBYTE 128 to 255.

#include <iterator>

#include "resident/display/bios_primitives.h"
#include "resident/display/devices.h"
#include "resident/filing/open_files.h"
#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/osbyte.h"
#include "resident/oscalls/osbyte_call.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// Buffer numbers 0 to 8 are accepted; the handlers below test against this before they ask for a
// queue.
constexpr int kBuffers = 9;

// From 247 up, X is 255 less the buffer number, so 255 is the keyboard and 252 the printer. Input
// queues report the bytes waiting and output queues the room left. An X in none of the ranges
// leaves both results as serve_osbyte set them.
void buffer_status(Zembrin& z, ByteCall& b) {
  const Devices& d = z.devices;
  if (b.x <= 4) {
    b.x_out = b.y_out = 0;
  } else if (b.x >= 247 && b.x <= 251) {
    b.x_out = 0;
  } else if (b.x == 252) {
    b.x_out = d.lpt_que.q_free;
  } else if (b.x == 253) {
    b.x_out = d.tx_que.q_free;
  } else if (b.x == 254) {
    b.x_out = d.rx_que.q_count;
  } else if (b.x == 255) {
    b.x_out = d.kb_que.q_count;
  }
}

void text_cursor(Zembrin& z, ByteCall& b) {
  b.x_out = z.vdu.scol;
  b.y_out = z.vdu.srow;
}

void char_at_cursor(Zembrin& z, ByteCall& b) {
  b.x_out = srd_char(z) & 0xFF;
  b.y_out = 7;
}

void insert_silent(Zembrin& z, ByteCall& b) {
  // Unlike insert_with_events, this sends no event and does not look for the escape character.
  if (b.x < kBuffers) fill_queue(z, buffer_queue(z, b.x), b.y);
}

// Buffer X's oldest byte in Y, taken out (145) or left in place (152); carry when none.
template <bool Remove>
void examine_buffer(Zembrin& z, ByteCall& b) {
  // Carry is set before the tests so that both early returns report an empty buffer.
  b.carry = kCarry;
  if (b.x >= kBuffers) return;
  Queue& q = buffer_queue(z, b.x);
  if (q.q_count == 0) return;
  b.carry = 0;
  b.y_out = Remove ? read_queue(z, q) : z.pc.peek(static_cast<uint16_t>(q.q_buf + q.q_out));
}

void insert_with_events(Zembrin& z, ByteCall& b) {
  if (b.x >= kBuffers) return;
  const OsCalls& o = z.oscalls;
  Queue& q = buffer_queue(z, b.x);
  // The escape test comes before the test for a full queue, so escape still works when the
  // keyboard buffer has no room.
  if (b.x == 0 && b.y == o.esc_key_value && o.esc_mode == 0) {
    // As if the key had been typed: the escape event when it is enabled, else the escape
    // condition.
    if (z.devices.event_mask[kEventEscape] == 0xFF) {
      event(z, kEventEscape, 0, 0);
    } else {
      raise_escape(z);
    }
  } else if (q.q_full) {
    // The byte is dropped here; the event carries it in Y with the buffer number in X.
    event(z, kEventBufferFull, b.x, b.y);
  } else if (b.x != 0) {
    fill_queue(z, q, b.y);
  } else {
    event(z, kEventKeyEntered, 0, b.y);
    fill_queue(z, q, b.y);
  }
}

void serial_control(Zembrin& z, ByteCall& b) {
  // The old value must go to X before it is overwritten. X replaces the whole setting, with no
  // mask from Y.
  b.x_out = z.devices.cr6850;
  z.devices.cr6850 = static_cast<uint16_t>(b.x);
  init_rs232(z);
}

void vdu_variable(Zembrin& z, ByteCall& b) {
  // Y extends the sign of X, so the pair reads as one signed 16-bit number: FEh comes back with Y
  // = FFh, which is -2.
  b.x_out = z.vdu.vdu_vars[b.x & 0xFF];
  b.y_out = b.x_out >= 0x80 ? 0xFF : 0;
}

void machine_high_order(Zembrin&, ByteCall& b) {
  b.x_out = b.y_out = b.x == 8 ? 3 : 0;
}

// The field is a template argument, so every table row gets a plain function of the handler type
// with its setting fixed at compile time.
template <uint16_t OsCalls::*V>
void settings_r(Zembrin& z, ByteCall& b) {
  rule_r(b, &(z.oscalls.*V));
}

template <uint16_t OsCalls::*V>
void settings_r2(Zembrin& z, ByteCall& b) {
  rule_r2(b, &(z.oscalls.*V));
}

template <uint16_t Devices::*V>
void devices_r(Zembrin& z, ByteCall& b) {
  rule_r(b, &(z.devices.*V));
}

void serial_spare(Zembrin& z, ByteCall& b) {
  rule_r(b, &z.devices.rx_que.q_spare);
}

void exec_handle(Zembrin& z, ByteCall& b) {
  rule_r2(b, &z.oscalls.exec_handle);
  uint16_t mode = 0;
  // The handle is checked after the rule has stored it, so even a call that only reads the setting
  // drops a handle whose mode cannot be read. An exec file must be readable, hence the refusal of
  // write-only.
  if (adfs_get_open_mode(z, z.oscalls.exec_handle, mode) != 0 || mode == kModeWrite) {
    z.oscalls.exec_handle = 0;
    b.x_out = 0;
  }
}

void spool_handle(Zembrin& z, ByteCall& b) {
  rule_r2(b, &z.output.spool_handle);
  uint16_t mode = 0;
  // The opposite test to exec_handle: spooling writes to the file, so a read-only handle is
  // refused.
  if (adfs_get_open_mode(z, z.output.spool_handle, mode) != 0 || mode == kModeRead) {
    z.output.spool_handle = 0;
    b.y_out = 0;
  }
}

// The BBC keyboard status byte from the BIOS shift state.
void keyboard_status(Zembrin& z, ByteCall& b) {
  constexpr int kCapsLock = 0x40;
  const int s = kb_status(z);
  // Bit 4 is set while Caps Lock is off, the reverse of the Shift and Ctrl bits. Shift held with
  // Caps Lock on gives B0h, then B8h, then A8h. The caller's X and Y are not used, so the status
  // cannot be written.
  int status = 0xB0;
  if (s & (kShiftLeft | kShiftRight)) status |= 0x08;
  if (s & kShiftCtrl) status |= 0x40;
  if (s & kCapsLock) status &= ~0x10;
  b.x_out = status;
  b.y_out = 0;
}

void page_lines(Zembrin& z, ByteCall& b) {
  rule_r(b, &z.vdu.num_lines);
}

void vdu_queue(Zembrin& z, ByteCall& b) {
  // The count is returned negated in eight bits: 3 gives 253, and the final mask turns 256 back
  // into 0 when the count is 0.
  b.x_out = b.y_out = (256 - z.vdu.esc_cnt) & 0xFF;
}

void tab_key(Zembrin& z, ByteCall& b) {
  rule_r2(b, &z.oscalls.tab_key_value);
  // The key table is brought into line with the setting on every call, after the rule has updated
  // it.
  set_tab_key(z, z.oscalls.tab_key_value);
}

// Soft-key groups: the group's first code is the base of all sixteen, and a base of 0 or 1
// makes the group's keys give nothing.
void soft_key_group(Zembrin& z, ByteCall& b) {
  // Each group owns 16 bytes of the table: 225 starts at offset 0 and 228 at offset 48.
  uint8_t* k = z.oscalls.key_convert + 16 * (b.a - 225);
  const int old = k[0];
  // Y selects the old bits to keep and X flips bits in the result: Y = 0 with X = 90h sets codes
  // 90h to 9Fh, while Y = FFh with X = 0 keeps the base.
  const int base = (old & b.y) ^ b.x;
  b.x_out = b.y_out = old;
  k[0] = static_cast<uint8_t>(base);
  for (int i = 1; i < 16; ++i) k[i] = base <= 1 ? 0 : static_cast<uint8_t>(base + i);
  // A base of 1 is stored as 0, so a later read returns 0 for either.
  if (base <= 1) k[0] = 0;
}

// `rs_rate` as the rate bits of a BBC serial control register.
void serial_rate_code(Zembrin& z, ByteCall& b) {
  constexpr uint8_t kCodes[8] = {0x40, 0x7F, 0x5B, 0x6D, 0x49, 0x76, 0x52, 0x64};
  // The mask keeps the index within the eight codes.
  b.x_out = b.y_out = kCodes[z.devices.rs_rate & 7];
}

// A number without a row gets the unrecognised reply from serve_osbyte. kb_step reads its escape
// settings through rows 200, 220 and 229, so a change to those also changes how typed keys are
// handled.
constexpr ByteEntry kHigh[] = {
    {128, buffer_status},
    {129, osbyte_inkey},
    {132, fixed<0xFF, 0xFF>},
    {134, text_cursor},
    {135, char_at_cursor},
    {138, insert_silent},
    {145, examine_buffer<true>},
    {152, examine_buffer<false>},
    {153, insert_with_events},
    {156, serial_control},
    {160, vdu_variable},
    {161, machine_high_order},
    {177, settings_r<&OsCalls::input_stream>},
    {178, settings_r<&OsCalls::kb_ints>},
    {181, settings_r<&OsCalls::rx_mode>},
    {191, settings_r<&OsCalls::rx_use>},
    {192, devices_r<&Devices::cr6850>},
    {198, exec_handle},
    {199, spool_handle},
    {200, settings_r<&OsCalls::esc_brk>},
    {201, settings_r<&OsCalls::kb_disable>},
    {202, keyboard_status},
    {203, serial_spare},
    {204, settings_r<&OsCalls::rx_suppress>},
    {206, fixed<0, 0>},
    {207, fixed<0, 0>},
    {208, fixed<0, 0>},
    {209, fixed<0x20, 0x20>},
    {210, fixed<0xFF, 0xFF>},
    {211, fixed<3, 3>},
    {212, fixed<0x90, 0x90>},
    {213, fixed<0x65, 0x65>},
    {214, fixed<7, 7>},
    {215, fixed<0, 0>},
    {217, page_lines},
    {218, vdu_queue},
    {219, tab_key},
    {220, settings_r<&OsCalls::esc_key_value>},
    {225, soft_key_group},
    {226, soft_key_group},
    {227, soft_key_group},
    {228, soft_key_group},
    {229, settings_r2<&OsCalls::esc_mode>},
    {230, settings_r2<&OsCalls::esc_effect>},
    {231, fixed<0xFF, 0xFF>},
    {232, fixed<0xFF, 0xFF>},
    {233, fixed<0xFF, 0xFF>},
    {234, fixed<0xFF, 0xFF>},
    {235, fixed<0, 0>},
    {236, output_stream},
    {237, settings_r<&OsCalls::curs_edit>},
    {242, serial_rate_code},
    {243, fixed<5, 0>},
    {245, devices_r<&Devices::lpt_destn>},
    {246, devices_r<&Devices::lpt_ignore>},
    {252, fixed<0, 0>},
    {253, settings_r<&OsCalls::hd_sft_brk>},
    {255, fixed<7, 0>},
};

}  // namespace

// r2_byte calls this directly with the A it received, so an A below 128 can arrive here; it
// matches no row and is answered as unrecognised.
int byt(Zembrin& z, int a, int x, int y, int* x_out, int* y_out, int* carry) {
  return serve_osbyte(z, "byt", kHigh, std::size(kHigh), a, x, y, x_out, y_out, carry);
}

}  // namespace resident
