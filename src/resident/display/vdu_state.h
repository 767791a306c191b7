// The VDU driver's state: text cursor, window, attribute, the control-code collector, paged
// mode and the copy cursor. It outlives connections and screen swaps.
#pragma once

#include <array>
#include <cstdint>

#include "resident/display/vdu_tables.h"

namespace resident {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Vdu {
  // Absolute screen positions, row 0-24 and column 0-79.
  int16_t srow = 0, scol = 0;
  int16_t wminrow = 0, wmaxrow = kScreenRows - 1, wmincol = 0, wmaxcol = kScreenCols - 1;
  int16_t wdw_depth = kScreenRows;
  // The window corners as the BIOS scroll call takes them: row high, column low.
  uint16_t w_topleft = 0x0000, w_botright = 0x184F;
  uint8_t scr_atts = 0x07;

  std::array<uint8_t, 256> c_tab = build_c_tab();
  std::array<int16_t, 32> esc_tab = build_esc_tab();  // parameter bytes after each control code
  std::array<uint8_t, 20> esc_fifo{};
  int16_t esc_off = 0;
  int16_t esc_cnt = 0;
  int16_t esc_nth_flag = 0;  // collecting parameter bytes
  int16_t esc_2nd_flag = 0;  // the previous byte was VDU 27

  int16_t paged_mode = 0;
  int16_t num_lines = 0;
  int16_t vdu_disabled = 0;

  int16_t blob_on = 0;
  int16_t copy_row = 0, copy_col = 0;

  // Read by OSBYTE; the driver never writes it.
  std::array<uint8_t, 256> vdu_vars{};
};

}  // namespace resident
