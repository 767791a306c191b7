// The PC's I/O port space: byte reads and writes dispatched to devices by port range.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
};

class Ports {
 public:
  Ports() { devices_.fill(nullptr); }
  // Maps ports first .. first+count-1 to the device; returns false if any is taken.
  bool map(uint16_t first, uint16_t count, PortDevice* device);
  void unmap(PortDevice* device);
  // Unmapped ports read FFh and ignore writes, as on an open bus.
  uint8_t in(uint16_t port) const {
    PortDevice* d = devices_[port];
    return d ? d->in(port) : 0xFF;
  }
  void out(uint16_t port, uint8_t value) const {
    if (PortDevice* d = devices_[port]) d->out(port, value);
  }

 private:
  std::array<PortDevice*, 0x10000> devices_;
};

// A device on a range of ports for as long as the mapping lives: it unmaps itself, so a device
// never outlives its place on the bus by accident. `mapped()` is false when a port was taken.
class PortMapping {
 public:
  PortMapping() = default;
  PortMapping(Ports& ports, uint16_t first, uint16_t count, PortDevice& device)
      : ports_(&ports), device_(&device) {
    if (!ports.map(first, count, &device)) ports_ = nullptr;
  }
  PortMapping(PortMapping&& other) noexcept
      : ports_(std::exchange(other.ports_, nullptr)), device_(other.device_) {}
  PortMapping& operator=(PortMapping&& other) noexcept {
    if (this != &other) {
      unmap();
      ports_ = std::exchange(other.ports_, nullptr);
      device_ = other.device_;
    }
    return *this;
  }
  ~PortMapping() { unmap(); }

  bool mapped() const { return ports_ != nullptr; }
  void unmap() {
    if (ports_) ports_->unmap(device_);
    ports_ = nullptr;
  }

 private:
  Ports* ports_ = nullptr;
  PortDevice* device_ = nullptr;
};

}  // namespace pc
