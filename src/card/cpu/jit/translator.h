// The translating back end: basic blocks of ARM code turned into x86-64 code that works on the
// interpreter's own state (Core), so the two can hand over at any instruction.
//
// A block is at most kMaxBlock instructions within one page of RAM and ends at a branch or a
// write to r15. Data processing, multiplies, single transfers and branches are translated;
// every other instruction (and every slow case of a translated one: an unaligned or faulting
// access, a store to a page that holds code) calls the interpreter's handler for that word,
// with the interpreter's own decoding of it, so its results are the interpreter's by
// construction. Blocks jump to each other through a table indexed by word address. A block
// first takes its whole length from the budget, and when the budget left is shorter the
// interpreter runs the rest, so a run stops after exactly the instructions it was given (a
// block not yet translated is then left so until a run reaches it with budget enough).
// Stores into a translated word drop the blocks of its page and leave the running block
// after the store, so new code runs from the next instruction.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "card/cpu/arm.h"
#include "card/cpu/core.h"

namespace card::cpu::jit {

class CodeCache;

inline constexpr uint32_t kMaxBlock = 32;
// Blocks lie within one page of this size, and a store into a translated word drops the
// blocks of its page.
inline constexpr int kBlockPageShift = 12;

// What the generated code shares with the run loop, reached through one host register.
struct Shared {
  uint64_t budget;  // instructions the running code may still complete
  void** blocks;    // entry of the block at each word address, or null
  uint32_t hit;     // set when a store wrote a translated word
};

class Translator {
 public:
  explicit Translator(Core& c);
  ~Translator();
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  // Whether the translator can run this core (RAM below 2 GiB: its addresses are immediates).
  static bool fits(const Core& c);

  RunResult run(uint64_t max_instructions);
  // Drops every block and empties the code buffer.
  void flush();
  // The blocks translated and not dropped.
  size_t blocks() const;

 private:
  static void on_code_written(Core& c, uint32_t a);
  // The block at pc, translated now if it is not yet and fits in left; null when it does not.
  const void* block_at(uint32_t pc, uint64_t left);

  Core& c_;
  Shared shared_{};
  std::unique_ptr<CodeCache> cache_;
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  // Drops every block, or those of one page, leaving their code in the cache.
  void drop_blocks();
  void drop_page(uint32_t page);

  std::unique_ptr<void*[], Free> blocks_;  // per word (calloc'd: untouched pages cost none)
  std::vector<uint64_t> translated_;       // one bit per word: part of a block
  struct Start {
    uint32_t word;      // the block's first
    const void* stale;  // where its entry goes once it is dropped
  };
  std::vector<std::vector<Start>> starts_;  // per block page: the blocks' first words
};

}  // namespace card::cpu::jit
