// The resident fixture with the scripted card peer plugged in at the default port base,
// behind the wire trace: a failing test shows what crossed the wire.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "card/scripted/peer.h"
#include "card/trace/tap.h"
#include "resident/support/resident_fixture.h"
#include "resident/tube/tube_state.h"

namespace resident::testing {

class PeerFixture : public ResidentFixture {
 protected:
  ~PeerFixture() override {
    if (HasFailure()) {
      trace.flush();
      std::fprintf(stderr, "Wire trace:\n%s", wire.c_str());
    }
  }

  static std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

  card::scripted::Peer peer;
  std::string wire;
  card::trace::WireTrace trace{[this](const std::string& line) { wire += line; },
                               [this] { return clock->now_ns(); }};
  card::trace::Tap tap{peer, trace};
  pc::PortMapping plugged{pc.machine().ports(), kDefaultPortBase, 8, tap};
};

}  // namespace resident::testing
