// A PC on a virtual clock with a Zembrin on segments that DOS gave it: what every resident
// test starts from. The console keeps what DOS handles 1 and 2 received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/pc.h"
#include "pc/psp.h"
#include "resident/layout.h"
#include "resident/zembrin.h"

namespace resident::testing {

struct CapturingConsole : pc::Console {
  std::string out, err;
  void con_write(int handle, std::string_view bytes) override {
    (handle == 2 ? err : out).append(bytes);
  }
  void bell() override { ++bells; }
  int bells = 0;
};

class ResidentFixture : public ::testing::Test {
 protected:
  static constexpr uint16_t kCodeParas = layout::kCodeBytes / 16;
  static constexpr uint16_t kDataParas = layout::kDataBytes / 16;

  // The resident's memory block, owned by itself as a kept program's is.
  static uint16_t allocate(pc::Pc& pc) {
    const auto seg = pc.dos().allocate(pc::psp::kParagraphs + kCodeParas + kDataParas, 0);
    pc.dos().set_owner(*seg, *seg);
    return *seg;
  }

  CapturingConsole* console = new CapturingConsole();
  pc::VirtualClock* clock = new pc::VirtualClock();
  pc::Pc pc{std::unique_ptr<pc::Clock>(clock), std::unique_ptr<pc::Console>(console)};
  const uint16_t psp = allocate(pc);
  const uint16_t cs = static_cast<uint16_t>(psp + pc::psp::kParagraphs);
  const uint16_t ds = static_cast<uint16_t>(cs + kCodeParas);
  Zembrin z{Platform(pc.machine(), psp, cs, ds)};

  // Row `row` of display page 0 of the live text screen, without its trailing blanks.
  std::string screen_row(int row) {
    const uint16_t seg = pc.bios().video().segment();
    std::string s;
    for (int col = 0; col < 80; ++col)
      s.push_back(static_cast<char>(
          pc.machine().mem().read8(seg, static_cast<uint16_t>((row * 80 + col) * 2))));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
};

}  // namespace resident::testing
