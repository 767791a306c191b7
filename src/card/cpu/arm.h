// The card's ARM CPU: an ARMv4 ARM-state interpreter (no Thumb) with RAM at address 0.
//
// The core runs until its instruction budget is spent or an instruction needs the OS: a SWI,
// an undefined instruction (coprocessor instructions included: the card has none) or an
// access outside RAM. The OS serves the stop in C++ and calls run() again. Instructions are
// decoded once per word address; any write to a decoded word, by the program or through the
// memory calls below, makes the core decode it again, so self-modifying code runs the new code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "card/cpu/debug.h"

namespace card::cpu {

// Debug: the debugger holds the CPU (see debug()); r15 is the next instruction to run.
enum class Stop { Budget, Swi, Undefined, PrefetchAbort, DataAbort, Debug };

struct RunResult {
  Stop reason;
  uint64_t executed;           // instructions completed: a SWI counts, a faulting one does not
  uint32_t swi = 0;            // Swi: the 24-bit comment field
  uint32_t fault_address = 0;  // DataAbort: the address accessed; PrefetchAbort: the PC
};

// Processor modes (CPSR bits 4-0).
enum Mode : uint32_t {
  kUsr = 0x10,
  kFiq = 0x11,
  kIrq = 0x12,
  kSvc = 0x13,
  kAbt = 0x17,
  kUnd = 0x1B,
  kSys = 0x1F,
};

// The architectural exceptions, for take_exception().
enum class Exception { Reset, Undefined, Swi, PrefetchAbort, DataAbort, Irq, Fiq };

// The code pages are 64-byte lines: data stored beside code seldom shares one with it.
inline constexpr int kCodePageShift = 6;

struct Core;
namespace jit {
class Translator;
}

// How run() executes: the interpreter (exact, the reference) or the translator, which turns
// basic blocks into host code and hands every instruction it does not translate to the
// interpreter. Both give the same results, stops and instruction counts.
enum class Backend { Interpreter, Jit };

// Whether this host has the translator (x86-64 only).
bool jit_available();
// The back end a new Arm uses: $VANTREL_CPU ("jit" or "interpreter") when set, else the
// translator where the host has one, else the interpreter.
Backend default_backend();

class Arm {
 public:
  // ram_bytes of zeroed RAM at address 0 (at most 4 GiB), little-endian.
  explicit Arm(size_t ram_bytes = 4u << 20, Backend backend = default_backend());
  ~Arm();
  Arm(Arm&&) noexcept;
  Arm& operator=(Arm&&) noexcept;

  // SVC mode, IRQ and FIQ masked, flags clear, PC = 0, every register of every bank zero.
  // RAM is left as it is.
  void reset();

  // Registers as the current mode sees them. r15 is the address of the next instruction to
  // execute; writing it ignores bits 1-0, as ARM state does.
  uint32_t reg(int n) const;
  void set_reg(int n, uint32_t v);

  // CPSR: N Z C V (31-28), I (7), F (6), mode (4-0); other bits read as zero. Writing a new
  // mode rebanks the registers; a value whose mode field is not a valid mode keeps the mode.
  uint32_t cpsr() const;
  void set_cpsr(uint32_t v);
  // The current mode's SPSR. USR and SYS have none: it reads 0 and writes are ignored.
  uint32_t spsr() const;
  void set_spsr(uint32_t v);

  // Enters an exception as the hardware does, after the stop that reported it: the mode's
  // SPSR takes the CPSR, its r14 the return address (SWI: r15; undefined instruction and
  // prefetch abort: the faulting instruction + 4; data abort: + 8; IRQ, FIQ: r15 + 4), IRQ is
  // masked (FIQ too for FIQ and reset), and r15 goes to the vector.
  void take_exception(Exception e);

  // Memory for the OS and the loader, byte-exact and little-endian at any address (the
  // alignment rules are the CPU's, not these calls'). False, with nothing done, when any byte
  // lies outside RAM.
  bool read8(uint32_t a, uint8_t& v) const {
    if (a >= ram_bytes_) return false;
    v = ram_[a];
    return true;
  }
  bool read16(uint32_t a, uint16_t& v) const;
  bool read32(uint32_t a, uint32_t& v) const;
  // Inline for the OS's block transfers, which store a byte per PC access: only a store to a
  // line that ran as code goes further, to drop what was decoded or translated from it.
  bool write8(uint32_t a, uint8_t v) {
    if (a >= ram_bytes_) return false;
    ram_[a] = v;
    if (code_lines_[a >> kCodePageShift]) [[unlikely]]
      code_stored(a);
    return true;
  }
  bool write16(uint32_t a, uint16_t v);
  bool write32(uint32_t a, uint32_t v);
  // RAM itself, for a block transfer that moves bytes in bulk, and the run of bytes from `a`
  // that stores can reach without write8's code check (up to the first line that ran as code,
  // or the end of RAM; at most `max`), with `at` set to the first of them.
  const uint8_t* ram() const { return ram_; }
  size_t plain_run(uint32_t a, size_t max, uint8_t*& at) const;
  bool read_block(uint32_t a, void* dst, size_t n) const;
  bool write_block(uint32_t a, const void* src, size_t n);
  size_t ram_size() const;

  // Executes up to max_instructions. On Swi the SWI has completed: r15 is the address after
  // it and the mode is unchanged. On Undefined, PrefetchAbort (fetch outside RAM) and
  // DataAbort (data access outside RAM), r15 is the address of the faulting instruction and
  // nothing else has changed.
  RunResult run(uint64_t max_instructions);

  // Breakpoints, watchpoints, steps and holding, for a debugger. They survive reset().
  Debug& debug() { return debug_; }
  const Debug& debug() const { return debug_; }

  // Switches back end between runs; asking for the translator where there is none keeps the
  // interpreter.
  void set_backend(Backend b);
  Backend backend() const;
  // Drops every translated block and its code, as a new translator starts; the next run
  // translates afresh. Nothing for the interpreter.
  void forget_translations();
  // The blocks the translator holds now (none on the interpreter).
  size_t translated_blocks() const;

 private:
  RunResult interpret(uint64_t max_instructions);
  void code_stored(uint32_t a);
  RunResult run_debug(uint64_t max_instructions);  // debug_run.cpp

  std::unique_ptr<Core> core_;
  // The core's RAM and its code lines, at hand for the inline accesses.
  uint8_t* ram_ = nullptr;
  size_t ram_bytes_ = 0;
  const uint8_t* code_lines_ = nullptr;
  Debug debug_;
  std::unique_ptr<jit::Translator> jit_;
};

}  // namespace card::cpu
