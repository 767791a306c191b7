// The resident installed on INT 64h over the scripted card peer, with C: on a temporary
// folder, a fresh heap and the five queues: client calls go through the interrupt as a
// client program makes them.
#pragma once

#include <string>

#include "client/client.h"
#include "resident/core/install.h"
#include "resident/display/queue.h"
#include "resident/filing/filing_fixture.h"
#include "resident/support/peer_fixture.h"

namespace resident::testing {

class ArmintFixture : public PeerFixture {
 protected:
  // Where a client keeps the texts it passes in DS:DX.
  static constexpr uint16_t kClientSeg = 0x7000;

  ArmintFixture() {
    pc.dos().drives().mount(2, std::make_unique<pc::HostDrive>(c_drive.path().string()));
    m_malloc_init(z, layout::kHeap, layout::kHeapSize, 0);
    adfs_init(z);
    init_queues(z);
    install_armint(z, ARMINT);
  }

  pc::Regs call(pc::Regs r) {
    pc.machine().int86(client::kArmInt, r);
    return r;
  }
  pc::Regs call(uint16_t ax) {
    pc::Regs r;
    r.ax = ax;
    return call(r);
  }
  // A call with DS:DX on a text of the client's.
  pc::Regs call_text(uint16_t ax, const std::string& text) {
    pc.machine().mem().write_string(kClientSeg, 0x100, text);
    pc::Regs r;
    r.ax = ax;
    r.ds = kClientSeg;
    r.dx = 0x100;
    return call(r);
  }
  std::string kb_contents() {
    std::string s;
    Queue& kb = z.devices.kb_que;
    while (kb.q_data) s.push_back(static_cast<char>(read_queue(z, kb)));
    return s;
  }

  TempFolder c_drive;
};

}  // namespace resident::testing
