// Byte interpretation: idle, after VDU 27, or collecting a control code's parameter bytes.
// The control codes are one table row each; codes with parameters act once the last
// parameter byte has arrived.
#include "resident/display/vdu.h"

#include <algorithm>
#include <string_view>

#include "resident/display/bios_primitives.h"
#include "resident/display/devices.h"
#include "resident/display/messages.h"
#include "resident/display/vdu_screen.h"
#include "resident/display/vdu_tables.h"
#include "resident/filing/open_files.h"
#include "resident/oscalls/keyboard.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kDelete = 127;
constexpr int kEscape = 27;
constexpr uint16_t kNoSpool = 0x10;  // output stream bit: the spool file is not written

void printer_on(Zembrin& z) {
  z.devices.lpt_toggle = 1;
}
void printer_off(Zembrin& z) {
  z.devices.lpt_toggle = 0;
}
void vdu_on(Zembrin& z) {
  z.vdu.vdu_disabled = 0;
}
void vdu_off(Zembrin& z) {
  z.vdu.vdu_disabled = 1;
}
void paged_on(Zembrin& z) {
  if (z.vdu.paged_mode == 0) z.vdu.num_lines = 0;
  z.vdu.paged_mode = 1;
}
void paged_off(Zembrin& z) {
  z.vdu.paged_mode = 0;
  z.vdu.num_lines = 0;
}
void whole_screen(Zembrin& z) {
  scr_set_window(z, 0, kScreenCols - 1, 0, kScreenRows - 1);
}
void escape_next(Zembrin& z) {
  z.vdu.esc_2nd_flag = 1;
}
void ignored_code(Zembrin& z) {
  // The message runs back through the driver: the blob is drawn as the driver expects it
  // between bytes, and taken away again for the rest of this code's handling.
  blob_toggle(z);
  output_error_strings(z, "VDU code %d ignored.\n", 20);
  blob_toggle(z);
}

using Action = void (*)(Zembrin&);

struct VduCode {
  Action action;      // nothing for codes without an effect and for codes with parameters
  bool copied;        // the code goes on to the printer and serial streams after its action
  bool after_escape;  // acts (uncopied) when it follows VDU 27
};

constexpr VduCode vdu_codes[32] = {
    {nullptr, false, false},       // 0
    {nullptr, false, false},       // 1  next byte to the printer only
    {printer_on, false, true},     // 2
    {printer_off, false, true},    // 3
    {nullptr, false, false},       // 4
    {nullptr, false, false},       // 5
    {vdu_on, false, false},        // 6
    {beep, true, true},            // 7
    {scr_back, true, true},        // 8
    {scr_fwd, true, true},         // 9
    {scr_lf, true, true},          // 10
    {scr_vt, true, true},          // 11
    {scr_cls, true, true},         // 12
    {scr_cr, true, true},          // 13
    {paged_on, true, false},       // 14
    {paged_off, true, false},      // 15
    {scr_cls, true, true},         // 16
    {nullptr, false, false},       // 17 colour
    {nullptr, false, false},       // 18
    {nullptr, false, false},       // 19
    {ignored_code, false, false},  // 20
    {vdu_off, false, false},       // 21
    {nullptr, false, false},       // 22
    {nullptr, false, false},       // 23
    {nullptr, false, false},       // 24
    {nullptr, false, false},       // 25
    {whole_screen, false, true},   // 26
    {escape_next, false, false},   // 27
    {nullptr, false, false},       // 28 text window
    {nullptr, false, false},       // 29
    {scr_home, true, true},        // 30
    {nullptr, false, false},       // 31 move the text cursor
};

int8_t parameter(const Vdu& v, int n) {
  return static_cast<int8_t>(v.esc_fifo[static_cast<size_t>(n)]);
}

void esc_begin(Zembrin& z, int code) {
  Vdu& v = z.vdu;
  v.esc_cnt = v.esc_tab[static_cast<size_t>(code)];
  v.esc_fifo[0] = static_cast<uint8_t>(code);
  v.esc_off = 1;
  v.esc_nth_flag = 1;
}

void set_colour(Zembrin& z, uint8_t p) {
  uint8_t& a = z.vdu.scr_atts;
  if (p < 128)
    a = p == 0 ? (a & 0xF8) : (a | 0x07);
  else
    a = p == 128 ? (a & 0x8F) : (a | 0x70);
}

void esc_exec(Zembrin& z) {
  Vdu& v = z.vdu;
  const bool blob = blob_shown(z);
  switch (v.esc_fifo[0]) {
    case 1:
      if (z.devices.lpt_toggle == 1 && !z.devices.lpt_que.q_full)
        fill_queue(z, z.devices.lpt_que, v.esc_fifo[1]);
      break;
    case 17:
      set_colour(z, v.esc_fifo[1]);
      break;
    case 28:  // left, bottom, right, top
      if (blob) blob_toggle(z);
      scr_set_window(z, parameter(v, 1), parameter(v, 3), parameter(v, 4), parameter(v, 2));
      if (blob) blob_toggle(z);
      break;
    case 31: {  // x, y inside the window; only the screen bounds the result
      const int row = std::clamp(v.wminrow + parameter(v, 2), 0, kScreenRows - 1);
      const int col = std::clamp(v.wmincol + parameter(v, 1), 0, kScreenCols - 1);
      if (blob) blob_toggle(z);
      v.srow = static_cast<int16_t>(row);
      v.scol = static_cast<int16_t>(col);
      if (blob)
        blob_toggle(z);
      else
        posn_curs(z, v.srow, v.scol);
      break;
    }
    default:
      break;
  }
}

// A code without parameters after VDU 27: the action alone, never copied.
void esc_ctrl(Zembrin& z, int code) {
  blob_toggle(z);
  const VduCode& vc = vdu_codes[code];
  if (vc.after_escape) vc.action(z);
  blob_toggle(z);
}

void delete_char(Zembrin& z) {
  blob_toggle(z);
  scr_del(z);
  blob_toggle(z);
  dev_out(z, kDelete);
}

void printable(Zembrin& z, int c) {
  Vdu& v = z.vdu;
  const int t = v.c_tab[static_cast<size_t>(c)];
  if (v.blob_on) posn_curs(z, v.srow, v.scol);
  outchar(z, t, v.scr_atts);
  // The printer and the serial line receive the display code, not the byte.
  if (serial_stream_on(z) || printer_stream_on(z)) dev_out(z, t);
  scr_fwd(z);
  blob_toggle(z);
}

void control(Zembrin& z, int c) {
  const VduCode& vc = vdu_codes[c];
  blob_toggle(z);
  if (z.vdu.esc_tab[static_cast<size_t>(c)] != 0)
    esc_begin(z, c);
  else if (vc.action)
    vc.action(z);
  blob_toggle(z);
  if (vc.copied) dev_out(z, c);
}

// A spool file that can no longer be written ends spooling without a word.
void spool_putc(Zembrin& z, int c) {
  Output& o = z.output;
  if (adfs_bput(z, o.spool_handle, static_cast<uint8_t>(c)) == 0) return;
  adfs_close(z, o.spool_handle);
  o.spool_handle = 0;
}

}  // namespace

void scr_init(Zembrin& z) {
  Vdu& v = z.vdu;
  z.core.using_stdio = 0;
  v.c_tab = build_c_tab();
  v.esc_nth_flag = v.esc_2nd_flag = 0;
  v.esc_tab = build_esc_tab();
  v.scr_atts = 0x07;
  whole_screen(z);
  scr_clear(z);
  set_tab_key(z, 9);
  v.paged_mode = v.num_lines = v.esc_cnt = v.vdu_disabled = v.blob_on = 0;
  z.oscalls.curs_edit = 0;
}

void scr_putc(Zembrin& z, int c) {
  c &= 0xFF;
  Vdu& v = z.vdu;
  const Output& o = z.output;
  if (o.spool_handle != 0 && (o.output_stream & kNoSpool) == 0) spool_putc(z, c);
  if (z.core.using_stdio) {
    const char ch = static_cast<char>(c);
    z.pc.write(1, std::string_view(&ch, 1));
    return;
  }
  if (v.vdu_disabled && c != 6) return;
  if (o.op_scrn == 0) {
    dev_out(z, c);
    return;
  }
  if (v.esc_2nd_flag == 1) {
    v.esc_2nd_flag = 0;
    if (c == kDelete)
      delete_char(z);
    else if (c > 31 || c == kEscape)
      return;
    else if (v.esc_tab[static_cast<size_t>(c)] != 0)
      esc_begin(z, c);
    else
      esc_ctrl(z, c);
    return;
  }
  if (v.esc_nth_flag == 1) {
    if (static_cast<size_t>(v.esc_off) < v.esc_fifo.size())
      v.esc_fifo[static_cast<size_t>(v.esc_off++)] = static_cast<uint8_t>(c);
    if (--v.esc_cnt <= 0) {
      v.esc_nth_flag = 0;
      esc_exec(z);
    }
    return;
  }
  if (c == kDelete)
    delete_char(z);
  else if (c > 31)
    printable(z, c);
  else
    control(z, c);
}

bool scr_text_only(const Zembrin& z) {
  const Vdu& v = z.vdu;
  const Output& o = z.output;
  return (o.spool_handle == 0 || (o.output_stream & kNoSpool) != 0) && z.core.using_stdio == 0 &&
         v.vdu_disabled == 0 && o.op_scrn != 0 && v.esc_2nd_flag != 1 && v.esc_nth_flag != 1 &&
         v.blob_on == 0 && !serial_stream_on(z) && !printer_stream_on(z);
}

void scr_put_text(Zembrin& z, int c) {
  Vdu& v = z.vdu;
  outchar(z, v.c_tab[static_cast<size_t>(c & 0xFF)], v.scr_atts);
  scr_fwd(z);
}

void set_stdio(Zembrin& z, int on) {
  z.core.using_stdio = static_cast<uint16_t>(on);
  if (on && z.vdu.blob_on) blob_off(z);
}

}  // namespace resident
