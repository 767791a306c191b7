// The OS call service's settings: the keyboard and escape state that OSBYTE reads and writes,
// the soft-key codes, the input sources and the filing-error switch of the request parser.
#pragma once

#include <cstdint>

namespace resident {

struct OsCalls {
  // Escape.
  uint16_t esc_flag = 0;
  uint16_t esc_key_value = 27;
  uint16_t esc_brk = 0;
  uint16_t esc_mode = 0;
  uint16_t esc_effect = 0;
  uint16_t control_escape_enable = 1;

  // Keys.
  uint16_t curs_edit = 0;
  uint16_t tab_key_value = 9;
  uint8_t key_convert[64] = {};
  uint16_t kb_ints = 0;
  uint16_t kb_disable = 0;

  // Input.
  uint16_t exec_handle = 0;
  uint16_t input_stream = 0;
  uint16_t ip_kbrd = 1;
  uint16_t ip_rs232 = 0;

  // Serial input settings, kept only to be read back.
  uint16_t rx_mode = 0;
  uint16_t rx_use = 0;
  uint16_t rx_suppress = 0;

  // The type of the last reset, which the card reset records through OSBYTE 253.
  uint16_t hd_sft_brk = 0;

  // Requests.
  uint16_t fs_errors_ignored = 0;
};

}  // namespace resident
