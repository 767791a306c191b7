// The host code of the translated blocks, written with xbyak into one buffer that is emptied
// whole when it fills (the blocks' table is then cleared with it).
#pragma once

#include <xbyak/xbyak.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "card/cpu/core.h"
#include "card/cpu/jit/translator.h"

namespace card::cpu::jit {

// How translated code returned to the run loop.
enum Exit : uint32_t {
  kExitPc = 0,    // c.r[15] is the next instruction to run
  kExitStop = 1,  // an instruction stopped, as a handler reports it (Core::stop, stop_pc)
};

class CodeCache : Xbyak::CodeGenerator {
 public:
  // Decodes into c's own decode array the words it translates that the interpreter has not.
  CodeCache(Core& c, size_t bytes);

  // Runs translated code from a block's entry until it leaves.
  Exit enter(Core& c, const void* entry, Shared& s) const {
    return static_cast<Exit>(enter_(&c, entry, &s));
  }
  // Whether another block of the longest kind may not fit.
  bool nearly_full() const { return getSize() + kBlockReserve > maxSize_; }
  // Forgets every block.
  void clear();

  // Finds the block at pc (in RAM) and returns the instructions it holds, decoding its
  // words where the interpreter has not yet (the calls into its handlers use those entries).
  uint32_t scan(uint32_t pc);
  // Translates the block scan() found last. Blocks already in blocks (per word) are jumped
  // to directly. Returns the entry and, through stale, where retire() sends it.
  const void* translate(void* const* blocks, const void** stale);
  // Makes a dropped block's entry leave translated code for the run loop (its pc in r15),
  // so that direct jumps into it from other blocks find its new translation.
  static void retire(void* entry, const void* stale);

  // The instructions a block at this entry holds.
  static uint32_t length_of(const void* entry) {
    uint32_t n;
    std::memcpy(&n, static_cast<const uint8_t*>(entry) - 4, 4);
    return n;
  }

 private:
  static constexpr size_t kBlockReserve = 64 * 1024;

  struct Insn {
    uint32_t pc, op;
    const Decoded* d;  // the interpreter's decoding
    bool refused;      // decoded as an undefined instruction
  };

  // A place in the block's code that jumps may name before it is bound (an index into
  // marks_); the jumps are patched once the block is written.
  struct Mark {
    uint32_t id;
  };
  // The condition of a jump: x86's condition codes, or none.
  enum Jump : uint8_t { kJb = 0x2, kJae = 0x3, kJz = 0x4, kJnz = 0x5, kJa = 0x7, kJmp = 0xFF };
  Mark mark();
  void bind(Mark m);
  void jump(Jump kind, Mark m);
  void patch_jumps();

  // Out-of-line code, written after the block: an instruction's ways out of the block after
  // a handler call (a is where a pc other than the next goes, b where a store into
  // translated code goes), or its slow path (a, resuming at b).
  struct Tail {
    enum Kind : uint8_t { kLeave, kSlow } kind;
    uint32_t i;
    Mark a, b;
  };
  void emit_trampoline();
  void emit_instruction(size_t i);
  void emit_call(size_t i, const Mark* resume);
  void emit_leave(const Tail& t);
  void emit_condition(uint32_t cond, Mark skip);
  bool emit_data_processing(size_t i);
  bool emit_multiply(size_t i);
  bool emit_single_transfer(size_t i);
  bool emit_half_transfer(size_t i);
  bool emit_block_transfer(size_t i);
  void emit_branch(size_t i);
  void emit_shifted(uint32_t op, uint32_t pc, bool want_carry, int* carry);
  void emit_arith_flags(bool subtract);
  void emit_logical_flags(int carry);
  void emit_load_reg(const Xbyak::Reg32& r, uint32_t n, uint32_t pc_value);
  void emit_goto(uint32_t target, size_t completed);
  void emit_goto_computed(size_t completed, bool spill);
  void choose_cached();
  // Guest register n where the block keeps it: a host register or its place in Core.
  const Xbyak::Operand& reg(uint32_t n) const;
  void emit_spill();
  void emit_fill();
  // Returns the mark to bind after the access: where its slow path resumes.
  Mark emit_checked_access(size_t i, const Xbyak::Reg32& address, uint32_t end, uint32_t align,
                           bool store);
  void emit_give_back(size_t completed);

  Core& core_;
  size_t maxSize_;
  uint32_t (*enter_)(Core*, const void*, Shared*) = nullptr;
  // The trampoline's ways back to the run loop, its jump to a computed pc, and the ways out
  // of a block after a handler's call; the blocks' code follows it.
  const uint8_t *exit_ = nullptr, *indirect_ = nullptr;
  const uint8_t *leave_other_ = nullptr, *leave_hit_ = nullptr;
  size_t trampoline_size_ = 0;

  // The block being translated.
  std::vector<Insn> insns_;
  std::vector<Xbyak::Address> memory_;  // each guest register's place in Core
  std::array<int8_t, 16> host_of_{};    // the block's host register for each, or -1
  std::vector<uint32_t> cached_;        // the guest registers held in host registers
  Mark body_{};                         // after the entry's budget check and fill
  Mark loop_budget_{kNoMark};           // a loop's way out when its budget is spent
  uint32_t start_ = 0;
  bool flags_in_eax_ = false;  // eax holds Core::flags as the last instruction left them
  bool packed_ = false;        // the instruction being written packed the flags into eax
  void* const* blocks_ = nullptr;
  std::vector<Tail> tails_;
  static constexpr uint32_t kNoMark = ~0u;
  static constexpr size_t kUnbound = ~size_t{0};
  std::vector<size_t> marks_;  // each mark's offset in the code, or kUnbound
  struct Fixup {
    uint32_t mark;
    size_t at;  // offset of the jump's rel32
  };
  std::vector<Fixup> fixups_;
};

}  // namespace card::cpu::jit
