// The PC as it stood at one moment, put back as often as wanted and cheaply: memory (only the
// pages written since go back), the machine's interrupt flag, timer accounting and counters,
// DOS's arena, processes, transfer area, current drive and directories, clock, searches and
// console input, and the BIOS's keyboard and serial state. Files opened since are closed
// as after a failed write: their directory entries are not updated and a file made afresh
// does not replace the one it was to. The clock and the drives' contents belong
// to their owners, and the native handlers are left as they are.
//
//   pc::Snapshot before(pc);   // no disc file may be open at this point
//   ... run something ...
//   before.restore();
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/bios/serial.h"
#include "pc/dos/drive.h"
#include "pc/memory.h"

namespace pc {

class Pc;

class Snapshot {
 public:
  explicit Snapshot(Pc& pc);
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  void restore();
  // Whether memory is as it was taken (a full comparison, for checks).
  bool memory_matches() const;

 private:
  struct MachineState;
  struct DosState;
  struct BiosState;

  Pc& pc_;
  std::unique_ptr<std::array<uint8_t, kMemorySize>> memory_;
  std::unique_ptr<MachineState> machine_;
  std::unique_ptr<DosState> dos_;
  std::unique_ptr<BiosState> bios_;
};

}  // namespace pc
