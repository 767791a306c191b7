// The resident fixture with the scripted card peer plugged in at the default port base.
#pragma once

#include <string_view>
#include <vector>

#include "card/scripted/peer.h"
#include "resident/support/resident_fixture.h"
#include "resident/tube/tube_state.h"

namespace resident::testing {

class PeerFixture : public ResidentFixture {
 protected:
  PeerFixture() { pc.machine().ports().map(kDefaultPortBase, 8, &peer); }
  ~PeerFixture() override { pc.machine().ports().unmap(&peer); }

  static std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

  card::scripted::Peer peer;
};

}  // namespace resident::testing
