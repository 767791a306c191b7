// The card's eight ports: four status and data pairs from the port base up.
#pragma once

#include <cstdint>

namespace resident {

inline constexpr uint16_t kDefaultPortBase = 0x300;

struct Tube {
  uint16_t reg1_status = kDefaultPortBase;
  uint16_t reg1_data = kDefaultPortBase + 1;
  uint16_t reg2_status = kDefaultPortBase + 2;
  uint16_t reg2_data = kDefaultPortBase + 3;
  uint16_t reg3_status = kDefaultPortBase + 4;
  uint16_t reg3_data = kDefaultPortBase + 5;
  uint16_t reg4_status = kDefaultPortBase + 6;
  uint16_t reg4_data = kDefaultPortBase + 7;
};

}  // namespace resident
