// The host code of the translated blocks, written with xbyak into one buffer that is emptied
// whole when it fills (the blocks' table is then cleared with it).
#pragma once

#include <xbyak/xbyak.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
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
  CodeCache(const Core& c, size_t bytes);

  // Runs translated code from a block's entry until it leaves.
  Exit enter(Core& c, const void* entry, Shared& s) const {
    return static_cast<Exit>(enter_(&c, entry, &s));
  }
  // Whether another block of the longest kind may not fit.
  bool nearly_full() const { return getSize() + kBlockReserve > maxSize_; }
  // Forgets every block.
  void clear();

  // Translates the block at pc (in RAM); the handlers' operands it calls with go to decoded.
  // Blocks already in blocks (per word) are jumped to directly. Returns the entry and,
  // through length and stale, the instructions the block holds and where retire() sends it.
  const void* translate(uint32_t pc, std::deque<Decoded>& decoded, void* const* blocks,
                        uint32_t* length, const void** stale);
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

  void emit_trampoline();
  void emit_instruction(size_t i);
  void emit_call(size_t i, const Xbyak::Label* resume);
  void emit_condition(uint32_t cond, const Xbyak::Label& skip);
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
  // Returns the label to bind after the access: where its slow path resumes.
  Xbyak::Label& emit_checked_access(size_t i, const Xbyak::Reg32& address, uint32_t end,
                                    uint32_t align, bool store);
  void emit_give_back(size_t completed);

  const Core& core_;
  size_t maxSize_;
  uint32_t (*enter_)(Core*, const void*, Shared*) = nullptr;
  Xbyak::Label exit_, exit_pc_, indirect_;

  // The block being translated.
  std::vector<Insn> insns_;
  std::vector<Xbyak::Address> memory_;   // each guest register's place in Core
  std::array<int8_t, 16> host_of_{};     // the block's host register for each, or -1
  std::vector<uint32_t> cached_;         // the guest registers held in host registers
  Xbyak::Label* body_ = nullptr;         // after the entry's budget check and fill
  Xbyak::Label* loop_budget_ = nullptr;  // a loop's way out when its budget is spent
  uint32_t start_ = 0;
  bool flags_in_eax_ = false;  // eax holds Core::flags as the last instruction left them
  bool packed_ = false;        // the instruction being written packed the flags into eax
  void* const* blocks_ = nullptr;
  Xbyak::Label* entry_ = nullptr;
  std::deque<std::function<void()>> tails_;  // out-of-line code, written after the block
  // Labels the out-of-line code shares with the block (xbyak labels may not be copied before
  // first use), kept at fixed addresses.
  std::deque<Xbyak::Label> labels_;
  Xbyak::Label& label() { return labels_.emplace_back(); }
};

}  // namespace card::cpu::jit
