// The whole resident on INT 64h with the emulated card on its ports and C: on a temporary
// folder: client calls run coprocessor programs end to end, as a client program makes them.
#pragma once

#include <filesystem>
#include <string>

#include "card/card.h"
#include "card/plug.h"
#include "client/client.h"
#include "resident/core/install.h"
#include "resident/filing/filing_fixture.h"

namespace resident::testing {

class CardFixture : public FilingFixture {
 protected:
  // Where a client keeps the texts it passes in DS:DX.
  static constexpr uint16_t kClientSeg = 0x7000;
  // Room for a program and 16 MiB of data beside it.
  static constexpr size_t kCardRam = 24u << 20;

  CardFixture() { install_armint(z, ARMINT); }

  pc::Regs call(uint16_t ax, const std::string& text = "") {
    pc.machine().mem().write_string(kClientSeg, 0x100, text);
    pc::Regs r;
    r.ax = ax;
    r.ds = kClientSeg;
    r.dx = 0x100;
    pc.machine().int86(client::kArmInt, r);
    return r;
  }
  // A coprocessor program built for the tests, copied to C: under the name given.
  void install_program(const char* binary, const std::string& dos_name) {
    std::filesystem::copy_file(binary, host(dos_name));
  }

  card::Card card{kCardRam};
  pc::PortMapping plugged = card::plug(card, pc.machine(), kDefaultPortBase);
};

}  // namespace resident::testing
