// The emulated MS-DOS: the INT 21h dispatcher, the memory arena and process control, and
// the services behind the file, directory, clock and console functions. Each group of
// functions registers itself with the dispatcher; the semantics live in the service
// classes (FileSystem, Search, DosClock, ConDevice) that tests can call without going
// through an interrupt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/dos/con_device.h"
#include "pc/dos/device.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/drives.h"
#include "pc/dos/file_system.h"
#include "pc/dos/file_table.h"
#include "pc/dos/host_port.h"
#include "pc/dos/search.h"
#include "pc/machine.h"

namespace pc {

// Thrown by INT 21h 4Ch and 31h; the program runner catches it.
struct ProcessExit {
  uint8_t code = 0;
  bool resident = false;
};

class Dos {
 public:
  using Function = std::function<void(Regs&)>;

  // Conventional memory that programs are loaded into, in paragraphs.
  static constexpr uint16_t kFirstFreeSeg = 0x0800;
  static constexpr uint16_t kTopSeg = 0xA000;
  // DOS's own PSP, whose handles serve the prompt while no program runs.
  static constexpr uint16_t kSystemPsp = 0x0070;

  Dos(Machine& m, Console& console);

  Machine& machine() { return m_; }
  Console& console() { return console_; }
  Drives& drives() { return drives_; }
  FileSystem& files() { return fs_; }
  Search& search() { return search_; }
  DosClock& clock() { return clock_; }
  ConDevice& con() { return con_; }
  HostPort& aux() { return aux_; }
  HostPort& prn() { return prn_; }

  // Installs the handler for INT 21h function AH (replacing any earlier one).
  void set_function(uint8_t ah, Function f);

  // Memory arena: blocks of paragraphs owned by a PSP.
  std::optional<uint16_t> allocate(uint16_t paragraphs, uint16_t owner);
  bool resize(uint16_t seg, uint16_t paragraphs);
  void set_owner(uint16_t seg, uint16_t owner);
  void free_owned_by(uint16_t owner);
  // Largest free block, in paragraphs.
  uint16_t largest_free() const;

  // Process bookkeeping for the program runner.
  uint16_t current_psp() const { return psps_.empty() ? 0 : psps_.back(); }
  // The PSP whose job file table the handles of a call index.
  uint16_t handle_psp() const { return psps_.empty() ? kSystemPsp : psps_.back(); }
  void process_started(uint16_t psp);
  // Ends the current process: handles closed (kept by a resident, as 31h keeps them),
  // vectors 22h-24h restored, memory freed unless it stays resident.
  void process_ended(bool resident);
  // The handle layer gives a new process handles 0-4 and closes its files at exit.
  std::function<void(uint16_t psp)> on_process_start;
  std::function<void(uint16_t psp)> on_process_end;

  // The disk transfer area (1Ah, 2Fh); PSP:0080h when a process starts.
  FarPtr dta() const { return dta_; }
  void set_dta(FarPtr p) { dta_ = p; }

 private:
  friend class Snapshot;
  struct Block {
    uint16_t seg;
    uint16_t paragraphs;
    uint16_t owner;
  };
  void dispatch(Regs& r);
  void make_system_psp();
  void install_process_functions();
  void install_file_functions();
  void install_directory_functions();
  void install_clock_functions();
  void install_console_functions();
  // Room for the n bytes of a read or write between memory and a file, kept from call to
  // call (no device a call reaches makes another DOS call meanwhile).
  std::span<uint8_t> transfer(uint16_t n);

  Machine& m_;
  Console& console_;
  std::vector<Function> functions_;
  std::vector<Block> blocks_;  // allocated blocks, sorted by segment
  std::vector<uint16_t> psps_;
  std::vector<FarPtr> parent_dtas_;
  FarPtr dta_;
  std::vector<uint8_t> transfer_;

  Drives drives_;
  ConDevice con_;
  HostPort aux_, prn_;
  NulDevice nul_;
  DosClock clock_;
  FileTable handles_;
  FileSystem fs_;
  Search search_;
};

// Sets carry and puts the DOS error code in AX, as every failing function does.
inline void dos_fail(Regs& r, uint16_t code) {
  r.ax = code;
  r.set_cf(true);
}
inline void dos_ok(Regs& r) {
  r.set_cf(false);
}
// Carry and AX for a call that returns only an error code.
inline void dos_finish(Regs& r, uint16_t error) {
  if (error)
    dos_fail(r, error);
  else
    dos_ok(r);
}
// A name as a program passes it at seg:off; longer than DOS takes, it fails as a bad path.
std::string dos_name_at(const Memory& mem, uint16_t seg, uint16_t off);

}  // namespace pc
