// AUX and PRN on the host: a serial line, a pseudo-terminal, a FIFO or a file.
#pragma once

#include <string>

#include "pc/dos/device.h"
#include "pc/dos/host_tree.h"

namespace pc {

// AUX or PRN bound to something of the host's. Unconnected, it is a line with nothing on
// it: bytes sent go nowhere, nothing arrives, and neither side reports ready. A device
// (a serial line, a pseudo-terminal, a FIFO) is read and written without ever blocking;
// a plain file receives what is written, appended, and gives no input. The host's null
// device is served as the kernel serves it (ready both ways, every byte taken, end of file
// on reading) without a system call for each status check and byte.
class HostPort final : public Device {
 public:
  HostPort() = default;
  // False when the path cannot be used; the port then stays as it was.
  bool bind(const std::string& path);

  Result<uint32_t> read(std::span<uint8_t> out) override;
  Result<uint32_t> write(uint16_t handle, std::span<const uint8_t> in) override;
  bool input_ready() override;
  bool output_ready() override;

 private:
  enum class Kind { Unconnected, Device, File, Null };
  bool open_file();

  Kind kind_ = Kind::Unconnected;
  std::string path_;
  Fd fd_;
};

}  // namespace pc
