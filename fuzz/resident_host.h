// A fresh resident for one fuzz input: a PC on a virtual clock, C: on a new host folder, the
// scripted card peer on the ports, and ZEMBRIN's state as its start-up leaves it.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "card/scripted/peer.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "resident/zembrin.h"
#include "system/system.h"

namespace fuzz {

class ResidentHost {
 public:
  ResidentHost();
  ~ResidentHost();

  pc::Pc& pc() { return system_->pc(); }
  resident::Zembrin& z() { return *z_; }
  card::scripted::Peer& peer() { return peer_; }
  const std::filesystem::path& c_drive() const { return c_drive_; }

  // Runs the work; a PC that switches itself off (it waits only for keys that can never
  // come, as a piped session's does) ends it like the end of the input. False once the PC
  // is off.
  template <class F>
  bool run(F&& work) {
    try {
      work();
      return true;
    } catch (const pc::PowerOff&) {
      return false;
    }
  }

 private:
  std::filesystem::path c_drive_;
  std::unique_ptr<vantrel::System> system_;
  card::scripted::Peer peer_;
  pc::PortMapping plugged_;
  std::unique_ptr<resident::Zembrin> z_;
};

}  // namespace fuzz
