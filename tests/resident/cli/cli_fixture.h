// A resident with its filing system on temporary drives, the VDU driver started, messages in
// standard I/O mode (so the console keeps them) and the scripted card peer on the ports.
#pragma once

#include <string>

#include "card/scripted/peer.h"
#include "resident/cli/cli.h"
#include "resident/display/vdu.h"
#include "resident/filing/filing_fixture.h"
#include "resident/tube/registers.h"
#include "resident/tube/tube_state.h"

namespace resident::testing {

class CliFixture : public FilingFixture {
 protected:
  void SetUp() override {
    FilingFixture::SetUp();
    scr_init(z);
    z.core.using_stdio = 1;
  }

  // Runs one OSCLI line; the console and the peer's log start empty for it.
  int cli(const std::string& line) {
    console->out.clear();
    console->err.clear();
    peer.clear_log();
    return r2_cli(z, line.c_str());
  }

  card::scripted::Peer peer;
  pc::PortMapping plugged{pc.machine().ports(), kDefaultPortBase, 8, peer};
};

}  // namespace resident::testing
