// A fresh resident for one fuzz input: a PC on a virtual clock, C: on a new host folder, the
// scripted card peer on the ports, and ZEMBRIN's state as its start-up leaves it.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "card/scripted/peer.h"
#include "pc/pc.h"
#include "resident/core/zembrin.h"

namespace fuzz {

class ResidentHost {
 public:
  ResidentHost();
  ~ResidentHost();

  pc::Pc& pc() { return *pc_; }
  resident::Zembrin& z() { return *z_; }
  card::scripted::Peer& peer() { return peer_; }
  const std::filesystem::path& c_drive() const { return c_drive_; }

 private:
  std::filesystem::path c_drive_;
  std::unique_ptr<pc::Pc> pc_;
  card::scripted::Peer peer_;
  std::unique_ptr<resident::Zembrin> z_;
};

}  // namespace fuzz
