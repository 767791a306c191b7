// The coprocessor's screen as the VDU driver starts it, with ways to feed bytes and read
// cells back from video memory.
#pragma once

#include <initializer_list>
#include <string_view>

#include "display_fixture.h"
#include "resident/display/vdu.h"

namespace resident::testing {

class VduFixture : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    z.screens.in_arm_world = 1;  // the coprocessor's screen is the live one
    scr_init(z);
  }

  void put(std::initializer_list<int> bytes) {
    for (int b : bytes) scr_putc(z, b);
  }
  void put(std::string_view text) {
    for (char c : text) scr_putc(z, static_cast<uint8_t>(c));
  }
  // VDU 28: left, bottom, right, top.
  void window(int left, int bottom, int right, int top) { put({28, left, bottom, right, top}); }
  // VDU 31 inside the window.
  void tab(int x, int y) { put({31, x, y}); }

  uint8_t ch(int row, int col) { return cell(row, col) & 0xFF; }
  uint8_t attr(int row, int col) { return static_cast<uint8_t>(cell(row, col) >> 8); }
  uint16_t cell(int row, int col) {
    return pc.machine().mem().read16(pc.bios().video().segment(),
                                     static_cast<uint16_t>((row * 80 + col) * 2));
  }
  // The BIOS's cursor on page 0: row high, column low.
  uint16_t hardware_cursor() { return pc.bios().video().cursor(0); }
};

}  // namespace resident::testing
