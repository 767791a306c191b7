// Register bytes as tests write them down.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace resident::testing {

// 32-bit values as they travel on register 2, most significant byte first.
inline std::vector<uint8_t> be(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t v : values)
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  return out;
}

}  // namespace resident::testing
