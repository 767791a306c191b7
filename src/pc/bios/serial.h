// INT 14h: serial port set-up. The AUX device DOS binds to a host file has no UART behind it,
// so the BIOS records the parameters a program asks for and reports a ready line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "pc/regs.h"

namespace pc {

class Serial {
 public:
  static constexpr uint8_t kPorts = 4;

  void int14(Regs& r);

  // The parameter byte last given to 00h for a port (AL: speed, parity, stop and data bits).
  std::optional<uint8_t> params(uint8_t port) const;

 private:
  std::array<std::optional<uint8_t>, kPorts> params_{};
};

}  // namespace pc
