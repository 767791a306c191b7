// A resident as start-up leaves it for the OS call service: heap, filing system on temporary
// drives, queues, default key codes, and the scripted card peer on the ports.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "card/scripted/peer.h"
#include "pc/bios/bda.h"
#include "resident/display/queue.h"
#include "resident/filing/filing_fixture.h"
#include "resident/oscalls/keyboard.h"
#include "resident/tube/tube_state.h"

namespace resident::testing {

class OsCallsFixture : public FilingFixture {
 protected:
  void SetUp() override {
    FilingFixture::SetUp();
    init_queues(z);
    set_def_keys(z);
    set_tab_key(z, 9);
    z.screens.in_arm_world = 1;  // as a connecting call leaves it
  }

  static std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

  // A key in the BIOS buffer, with Shift, Ctrl and Alt as held while it is read.
  void key(uint8_t scan, uint8_t ch, uint8_t held = 0) {
    ASSERT_TRUE(pc.bios().keyboard().push(scan, ch, held));
  }
  void queue_keys(std::string_view s) {
    for (char c : s) fill_queue(z, z.devices.kb_que, static_cast<uint8_t>(c));
  }

  // Takes every byte of the keyboard queue.
  std::string drain_keys() {
    std::string s;
    while (z.devices.kb_que.q_count > 0)
      s.push_back(static_cast<char>(read_queue(z, z.devices.kb_que)));
    return s;
  }

  card::scripted::Peer peer;
  pc::PortMapping plugged{pc.machine().ports(), kDefaultPortBase, 8, peer};
};

}  // namespace resident::testing
