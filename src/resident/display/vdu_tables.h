// The driver's fixed tables: the coprocessor's character set as PC display codes, and the
// number of parameter bytes that follow each control code.
#pragma once

#include <array>
#include <cstdint>

namespace resident {

// Entry i is the display code written for the byte i.
std::array<uint8_t, 256> build_c_tab();
// Entry c is the number of parameter bytes after control code c.
std::array<int16_t, 32> build_esc_tab();

}  // namespace resident
