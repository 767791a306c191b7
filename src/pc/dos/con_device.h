// CON: output to the console, keyboard input through the BIOS (INT 16h). Reads are
// cooked: a line is edited with echo and handed out with CR LF, in as many reads as it
// takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/console.h"
#include "pc/dos/device.h"
#include "pc/machine.h"

namespace pc {

class ConDevice final : public Device {
 public:
  // The longest line, as DOS's own line buffer holds it (CR included).
  static constexpr size_t kLineMax = 128;

  ConDevice(Machine& m, Console& console) : m_(m), console_(console) {}

  Result<uint32_t> read(std::span<uint8_t> out) override;
  Result<uint32_t> write(uint16_t handle, std::span<const uint8_t> in) override;
  bool input_ready() override;
  bool output_ready() override { return true; }

  // 06h with DL=FFh: a key if one is waiting, without echo; an extended key comes as 00h
  // and then its scan code on the next call.
  std::optional<uint8_t> direct_input();
  void echo(std::string_view text);

 private:
  friend class Snapshot;
  // INT 16h: AH=00h waits and returns AX; AH=01h tells whether a key waits.
  uint16_t key_wait();
  bool key_waiting();
  // False at the end of input.
  bool read_line();

  Machine& m_;
  Console& console_;
  std::string pending_;  // the rest of the last line, for the next reads
  std::optional<uint8_t> scan_;
};

}  // namespace pc
