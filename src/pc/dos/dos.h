// The emulated MS-DOS: the INT 21h dispatcher, the memory arena and process control.
// Each group of functions registers itself with the dispatcher; the semantics live in
// service classes that tests can call without going through an interrupt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pc/console.h"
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

  Dos(Machine& m, Console& console);

  Machine& machine() { return m_; }
  Console& console() { return console_; }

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
  void process_started(uint16_t psp);
  // Ends the current process: handles closed, vectors 22h-24h restored, memory freed
  // unless it stays resident.
  void process_ended(bool resident);
  // Hooks the handle layer uses to give a new process its handles and close them at exit.
  std::function<void(uint16_t psp)> on_process_start;
  std::function<void(uint16_t psp)> on_process_end;

 private:
  struct Block {
    uint16_t seg;
    uint16_t paragraphs;
    uint16_t owner;
  };
  void dispatch(Regs& r);
  void install_process_functions();

  Machine& m_;
  Console& console_;
  std::vector<Function> functions_;
  std::vector<Block> blocks_;  // allocated blocks, sorted by segment
  std::vector<uint16_t> psps_;
};

void install_handle_functions(Dos& dos);

// Sets carry and puts the DOS error code in AX, as every failing function does.
inline void dos_fail(Regs& r, uint16_t code) {
  r.ax = code;
  r.set_cf(true);
}
inline void dos_ok(Regs& r) {
  r.set_cf(false);
}

}  // namespace pc
