// The resident for fuzz inputs, built once per program: a PC on a clock of its own, C: on a
// scratch drive, the scripted card peer on the ports, and ZEMBRIN's state as its start-up
// leaves it. Before each input everything is put back as start-up left it: the pages of
// memory written since, the PC's own state, the resident's record, the peer, the clock and
// the drive's entries.
#pragma once

#include <memory>
#include <optional>

#include "card/scripted/peer.h"
#include "fuzz/fixture.h"
#include "fuzz/scratch_drive.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/snapshot.h"
#include "resident/zembrin.h"
#include "system/system.h"

namespace fuzz {

class QuietConsole;

class ResidentHost {
 public:
  explicit ResidentHost(ScratchDrive::Seed seed);
  ~ResidentHost();

  pc::Pc& pc() { return system_->pc(); }
  resident::Zembrin& z() { return *z_; }
  card::scripted::Peer& peer() { return peer_; }
  ScratchDrive& drive() { return drive_; }

  // Runs one input from the start-up state: work(*this), twice now and then (with a restore
  // between) to check that the restore leaves nothing behind, and with a check that nothing
  // outside the drive was reached; the start-up state is put back once it is done.
  template <class F>
  void input(F&& work) {
    repeat_.run(
        [&] {
          if (!at_start_) restore();
          at_start_ = false;
          work();
        },
        [&] { return digest(); });
    if (const std::string out = drive_.escapes(); !out.empty()) broken_escape(out);
    // What the input left open or allocated goes now, not at the next input's start: an
    // input that ends holding more than it began with is run again to look for a leak.
    restore();
    at_start_ = true;
  }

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
  void restore();
  Digest digest();
  [[noreturn]] static void broken_escape(const std::string& what);

  ScratchDrive drive_;
  FixedClock* clock_ = nullptr;
  QuietConsole* console_ = nullptr;
  std::unique_ptr<vantrel::System> system_;
  card::scripted::Peer peer_;
  pc::PortMapping plugged_;
  std::unique_ptr<resident::Zembrin> z_;
  std::optional<pc::Snapshot> pc_start_;
  std::optional<card::scripted::Peer> peer_start_;
  std::unique_ptr<resident::Zembrin> z_start_;
  uint64_t clock_start_ = 0;
  bool at_start_ = true;  // nothing has run since start-up or the last restore
  Repeat repeat_;
};

}  // namespace fuzz
