/*
 * Claims and releases entries in the table of port devices, and gives the window to the first
 * device that asks while it is free.
 */
#include "pc/ports.h"

namespace pc {

bool Ports::map(uint16_t first, uint16_t count, PortDevice* device) {
  const uint32_t end = uint32_t{first} + count;
  if (end > devices_.size()) return false;
  // The whole range is checked before any entry is set, so a refusal changes nothing.
  for (uint32_t p = first; p < end; ++p)
    if (devices_[p] != nullptr) return false;
  for (uint32_t p = first; p < end; ++p) devices_[p] = device;
  return true;
}

bool Ports::map_window(uint16_t first, PortDevice* device, PortWindow* window) {
  if (!map(first, kWindowPorts, device)) return false;
  if (window_device_) return true;  // the table alone serves a second one
  window_base_ = first;
  window_device_ = device;
  window_ = window;
  return true;
}

void Ports::unmap(PortDevice* device) {
  if (device == window_device_) {
    window_base_ = kNoWindow;
    window_device_ = nullptr;
    window_ = nullptr;
  }
  // Goes by device: all its ranges are released.
  for (auto& d : devices_)
    if (d == device) d = nullptr;
}

}  // namespace pc
