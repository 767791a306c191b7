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

// Eight ports of one busy device that the machine serves before the port table, with plain
// calls in place of the virtual ones. Between its calls the device may leave the window open:
// a read of offset n while bit n of `quiet` is set changes nothing in the device and is
// answered from answers[n]; a write to offset n while sink_at[n] < sink_end[n] is a byte the
// device would take into the memory at sink_at[n], where it lands (and sink_at[n] moves on); a
// read of offset n while source_at[n] < source_end[n] is answered with *source_at[n] (which
// moves on), the byte the device would give, counted as activity while bit n of `noted` is set
// (as the device would note it). None of them reaches the device; it counts what the window
// did at its next call. The machine closes the window whenever the PC enters a
// program's own interrupt handler, so that a device watching the PC move on between its
// accesses hears the first access after it.
struct PortWindow {
  static constexpr int kPorts = 8;

  uint8_t quiet = 0;
  uint8_t noted = 0;
  uint8_t answers[kPorts] = {};
  uint8_t* sink_at[kPorts] = {};
  uint8_t* sink_end[kPorts] = {};
  const uint8_t* source_at[kPorts] = {};
  const uint8_t* source_end[kPorts] = {};
  void* device = nullptr;
  uint8_t (*in)(void* device, uint16_t port) = nullptr;
  void (*out)(void* device, uint16_t port, uint8_t value) = nullptr;

  void close() {
    quiet = 0;
    for (int n = 0; n < kPorts; ++n) {
      sink_end[n] = sink_at[n];
      source_end[n] = source_at[n];
    }
  }
};

class Ports {
 public:
  static constexpr uint16_t kWindowPorts = PortWindow::kPorts;

  Ports() { devices_.fill(nullptr); }
  // Maps ports first .. first+count-1 to the device; returns false if any is taken.
  bool map(uint16_t first, uint16_t count, PortDevice* device);
  // Maps eight ports from `first` to the device, served through its window while no other
  // window is mapped (through the table alone otherwise). False when a port is taken.
  bool map_window(uint16_t first, PortDevice* device, PortWindow* window);
  // Unmaps the device's ports, and its window.
  void unmap(PortDevice* device);

  // Where the window starts, as an offset that no port reaches while none is mapped: a port
  // lies in the window when port - window_base() < kWindowPorts.
  uint32_t window_base() const { return window_base_; }
  // The window mapped, only while one is; closing it (if one is) makes its device hear the
  // next access to each of its ports.
  PortWindow& window() { return *window_; }
  void close_window() {
    if (window_) window_->close();
  }
  // Unmapped ports read FFh and ignore writes, as on an open bus.
  uint8_t in(uint16_t port) const {
    PortDevice* d = devices_[port];
    return d ? d->in(port) : 0xFF;
  }
  void out(uint16_t port, uint8_t value) const {
    if (PortDevice* d = devices_[port]) d->out(port, value);
  }

 private:
  static constexpr uint32_t kNoWindow = 0xFFFF0000u;
  std::array<PortDevice*, 0x10000> devices_;
  uint32_t window_base_ = kNoWindow;
  PortDevice* window_device_ = nullptr;
  PortWindow* window_ = nullptr;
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
  // The same through a window (see Ports::map_window).
  PortMapping(Ports& ports, uint16_t first, PortDevice& device, PortWindow* window)
      : ports_(&ports), device_(&device) {
    if (!ports.map_window(first, &device, window)) ports_ = nullptr;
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
