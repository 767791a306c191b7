// Character devices that DOS handles can refer to: CON, AUX, PRN and NUL.
#pragma once

#include <cstdint>
#include <span>

#include "pc/dos/errors.h"

namespace pc {

class Device {
 public:
  virtual ~Device() = default;
  virtual Result<uint32_t> read(std::span<uint8_t> out) = 0;
  // `handle` tells standard output from standard error on the console.
  virtual Result<uint32_t> write(uint16_t handle, std::span<const uint8_t> in) = 0;
  virtual bool input_ready() = 0;
  virtual bool output_ready() = 0;
};

class NulDevice final : public Device {
 public:
  Result<uint32_t> read(std::span<uint8_t>) override { return 0u; }
  Result<uint32_t> write(uint16_t, std::span<const uint8_t> in) override {
    return static_cast<uint32_t>(in.size());
  }
  bool input_ready() override { return false; }
  bool output_ready() override { return true; }
};

}  // namespace pc
