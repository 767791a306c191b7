// A PC on a virtual clock with a Zembrin on segments of its own: what every resident test
// starts from. The console keeps what DOS handles 1 and 2 received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/pc.h"
#include "resident/core/layout.h"
#include "resident/core/zembrin.h"

namespace resident::testing {

struct CapturingConsole : pc::Console {
  std::string out, err;
  void con_write(int handle, std::string_view bytes) override {
    (handle == 2 ? err : out).append(bytes);
  }
};

class ResidentFixture : public ::testing::Test {
 protected:
  static constexpr uint16_t kPsp = 0x1000;
  static constexpr uint16_t kCs = kPsp + 0x10;
  static constexpr uint16_t kDs = kCs + layout::kCodeBytes / 16;

  CapturingConsole* console = new CapturingConsole();
  pc::VirtualClock* clock = new pc::VirtualClock();
  pc::Pc pc{std::unique_ptr<pc::Clock>(clock), std::unique_ptr<pc::Console>(console)};
  Zembrin z{Platform(pc.machine(), kPsp, kCs, kDs)};
};

}  // namespace resident::testing
