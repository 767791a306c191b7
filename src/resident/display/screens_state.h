// The two screen worlds: the one that is not live waits in `main_store`, its video memory
// images in one block of the private heap.
#pragma once

#include <cstdint>

namespace resident {

struct SavedScreen {
  uint16_t mode = 0;
  uint16_t page = 0;
  uint16_t cursor = 0;   // row high, column low
  uint16_t cga_buf = 0;  // near offsets of the images; 0 before the first initialisation
  uint16_t ma_buf = 0;
};

struct Screens {
  SavedScreen main_store;
  // The images' far addresses, as the far move takes them.
  uint16_t main_CGA_offset = 0, main_CGA_seg = 0;
  uint16_t main_MA_offset = 0, main_MA_seg = 0;
  uint16_t in_arm_world = 0;
};

}  // namespace resident
