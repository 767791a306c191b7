// A PC on a virtual clock whose console keeps what DOS handles 1 and 2 received: what the
// program tests run their programs on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/pc.h"

namespace programs::testing {

struct CapturingConsole : pc::Console {
  std::string out, err;
  void con_write(int handle, std::string_view bytes) override {
    (handle == 2 ? err : out).append(bytes);
  }
};

// What a run left behind: its exit status and what it printed on standard output.
struct Outcome {
  int status;
  std::string out;
};

class PcFixture : public ::testing::Test {
 protected:
  CapturingConsole* console = new CapturingConsole();
  pc::VirtualClock* clock = new pc::VirtualClock();
  pc::Pc pc{std::unique_ptr<pc::Clock>(clock), std::unique_ptr<pc::Console>(console)};

  // Runs the program with the tail; only this run's output is returned.
  Outcome run(const pc::ProgramSpec& spec, const std::string& tail = "") {
    console->out.clear();
    const int status = pc.run(spec, tail);
    return {status, console->out};
  }

  // Types keys as the BIOS would get them from the keyboard.
  void type(const std::string& keys) {
    for (const char c : keys) pc.bios().keyboard().push(0, static_cast<uint8_t>(c));
  }
};

}  // namespace programs::testing
