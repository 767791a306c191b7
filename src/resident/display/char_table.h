// The translation of the coprocessor's character set to PC display codes.
#pragma once

#include <array>
#include <cstdint>

namespace resident {

// Entry i is the display code written for the byte i.
std::array<uint8_t, 256> build_c_tab();

}  // namespace resident
