#include "pc/bios/serial.h"

namespace pc {

namespace {
constexpr uint8_t kLineReady = 0x60;   // transmitter holding and shift registers empty
constexpr uint8_t kModemReady = 0xB0;  // carrier detect, data set ready, clear to send
constexpr uint8_t kTimeOut = 0x80;
}  // namespace

void Serial::int14(Regs& r) {
  if (r.ah() != 0x00) return;
  if (r.dx >= kPorts) {
    r.set_ah(kTimeOut);
    return;
  }
  params_[r.dx] = r.al();
  r.set_ah(kLineReady);
  r.set_al(kModemReady);
}

std::optional<uint8_t> Serial::params(uint8_t port) const {
  return port < kPorts ? params_[port] : std::nullopt;
}

}  // namespace pc
