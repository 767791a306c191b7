// The core's state and its decoded-instruction cache, shared by the handlers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "card/cpu/arm.h"

namespace card::cpu {

struct Core;
struct Decoded;

// What an instruction does, at address pc, once its condition has passed: returns the
// address of the next instruction, or kStopped after setting Core::stop.
using Body = uint32_t (*)(Core& c, const Decoded& d, uint32_t pc);
inline constexpr uint32_t kStopped = 1;  // never a word address

// A decoded instruction's entry point: tests the condition, runs the body, then goes on to
// the next instruction itself while left (the instructions allowed after this one) lasts and
// the next word is decoded (see dispatch.h). Returns the address where it stopped, or kStopped.
using Handler = uint32_t (*)(Core& c, const Decoded& d, uint32_t pc, uint32_t left);

// One word of RAM, decoded. The meaning of imm and the register fields is the handler's.
struct Decoded {
  Handler fn;  // null until decoded, and again once the word is written
  uint32_t imm;
  uint8_t rd, rn, rm;
  uint8_t cond;
};
static_assert(sizeof(Decoded) == 16);

inline constexpr uint32_t kN = 1u << 31, kZ = 1u << 30, kC = 1u << 29, kV = 1u << 28;
inline constexpr uint32_t kFlagBits = 0xF0000000u;
inline constexpr uint32_t kI = 1u << 7, kF = 1u << 6;
inline constexpr uint32_t kModeBits = 0x1Fu;
inline constexpr uint32_t kControlBits = kI | kF | kModeBits;

bool valid_mode(uint32_t mode);
bool has_spsr(uint32_t mode);

// Core::code_pages bits: a word of the page was decoded, or translated to host code.
inline constexpr uint8_t kPageDecoded = 1, kPageTranslated = 2;

struct Core {
  Core() = default;
  ~Core();  // frees ram and code
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // During run(), r[15] holds the executing instruction's address + 8 (what an operand reads);
  // outside it, the address of the next instruction.
  uint32_t r[16];
  uint32_t flags;    // N Z C V in bits 31-28, nothing else
  uint32_t control;  // I, F and the mode

  // Registers not visible in the current mode. Bank 0 is USR and SYS.
  uint32_t bank_r13_r14[6][2];
  uint32_t usr_r8_r12[5];
  uint32_t fiq_r8_r12[5];
  uint32_t spsr_bank[6];

  uint8_t* ram = nullptr;
  size_t ram_size;
  size_t half_end;          // halfword accesses below this address are in RAM
  size_t word_end;          // word accesses below this address are in RAM
  Decoded* code = nullptr;  // one entry per word of RAM, rounded up
  uint32_t code_words;      // words that hold a whole instruction
  // Flags per page of RAM (kCodePageShift), set once a word in it has been decoded or
  // translated, so that stores to pages never run as code skip the decode array altogether.
  uint8_t* code_pages = nullptr;
  // Told of every store to a page marked kPageTranslated, before the decoded word is dropped.
  void (*code_written)(Core& c, uint32_t a) = nullptr;
  void* translator = nullptr;  // code_written's own state

  // The running chain of instructions: left as passed to the instruction now executing, and
  // where a stopping one was.
  uint32_t left;
  uint32_t stop_pc;
  Stop stop;
  uint32_t swi;
  uint32_t fault;

  uint32_t mode() const { return control & kModeBits; }
  uint32_t cpsr() const { return flags | control; }
  uint32_t carry() const { return (flags >> 29) & 1; }

  // Rebanks registers for a valid mode.
  void switch_mode(uint32_t mode);
  // The whole CPSR from a PSR value (an SPSR being restored, or the API); the mode must be
  // valid.
  void write_cpsr(uint32_t v);
  // The current mode's SPSR; only for modes that have one.
  uint32_t& spsr();
  // Whether the current SPSR can be copied to the CPSR: the mode has one, naming a valid mode.
  bool can_restore() const;
  // The user-bank register n, whatever the mode (LDM/STM with the S bit).
  uint32_t user_reg(int n) const;
  void set_user_reg(int n, uint32_t v);
};

}  // namespace card::cpu
