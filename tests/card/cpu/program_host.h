// Runs a coprocessor program on a bare Arm, serving the few SWIs a program needs to print and
// end: OS_WriteC, OS_WriteS, OS_Write0, OS_NewLine, OS_GetEnv and OS_Exit (and their X forms).
// A test may serve others itself.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "card/cpu/arm.h"

namespace card::cpu::test {

class ProgramHost {
 public:
  static constexpr uint32_t kCommandLine = 0x100;
  static constexpr uint32_t kStartTime = 0x200;

  struct Outcome {
    bool exited = false;  // by OS_Exit
    uint32_t return_code = 0;
    uint64_t executed = 0;
    RunResult last{Stop::Budget, 0};
    std::string output;
  };

  // Serves a SWI the host does not (the number as called, X bit included), setting the
  // result registers and flags itself; false stops the run.
  using Server = std::function<bool(uint32_t swi, Arm& arm)>;

  // `limit` is the top of the memory OS_GetEnv gives the program (its stack starts there);
  // 0 gives it all.
  ProgramHost(Arm& arm, const std::string& command_line, Server other = nullptr, uint32_t limit = 0)
      : arm_(arm), other_(std::move(other)), limit_(limit) {
    arm_.write_block(kCommandLine, command_line.c_str(), command_line.size() + 1);
  }

  // Loads the raw image and enters it in USR mode.
  bool load(const std::string& path, uint32_t address) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> image{std::istreambuf_iterator<char>(in), {}};
    if (!in.good() && !in.eof()) return false;
    if (image.empty() || !arm_.write_block(address, image.data(), image.size())) return false;
    arm_.set_cpsr(kUsr);
    arm_.set_reg(15, address);
    return true;
  }

  // Runs until OS_Exit, a stop it does not serve, or budget instructions.
  Outcome run(uint64_t budget) {
    Outcome o;
    while (o.executed < budget) {
      o.last = arm_.run(budget - o.executed);
      o.executed += o.last.executed;
      if (o.last.reason != Stop::Swi || !serve(o.last.swi, o)) break;
    }
    return o;
  }

 private:
  // False when the program is to stop: it exited, or called something not served here.
  bool serve(uint32_t swi, Outcome& o) {
    switch (swi & ~0x20000u) {
      case 0x00:
        o.output += static_cast<char>(arm_.reg(0));
        break;
      case 0x01:
        arm_.set_reg(15, (read_string(arm_.reg(15), o.output) + 3) & ~3u);
        break;
      case 0x02:
        arm_.set_reg(0, read_string(arm_.reg(0), o.output));
        break;
      case 0x03:
        o.output += '\n';
        break;
      case 0x10:
        arm_.set_reg(0, kCommandLine);
        arm_.set_reg(1, limit_ ? limit_ : static_cast<uint32_t>(arm_.ram_size()));
        arm_.set_reg(2, kStartTime);
        break;
      case 0x11:
        o.exited = true;
        o.return_code = arm_.reg(2);
        return false;
      default:
        return other_ && other_(swi, arm_);
    }
    arm_.set_cpsr(arm_.cpsr() & ~(1u << 28));  // V clear: no error
    return true;
  }

  // Appends the zero-terminated text at a; returns the address after the terminator.
  uint32_t read_string(uint32_t a, std::string& out) const {
    for (uint8_t c; arm_.read8(a++, c) && c;) out += static_cast<char>(c);
    return a;
  }

  Arm& arm_;
  Server other_;
  uint32_t limit_;
};

}  // namespace card::cpu::test
