#include "pc/ports.h"

namespace pc {

bool Ports::map(uint16_t first, uint16_t count, PortDevice* device) {
  const uint32_t end = uint32_t{first} + count;
  if (end > devices_.size()) return false;
  for (uint32_t p = first; p < end; ++p)
    if (devices_[p] != nullptr) return false;
  for (uint32_t p = first; p < end; ++p) devices_[p] = device;
  return true;
}

void Ports::unmap(PortDevice* device) {
  for (auto& d : devices_)
    if (d == device) d = nullptr;
}

}  // namespace pc
