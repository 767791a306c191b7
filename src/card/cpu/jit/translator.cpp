/*
 * Runs ARM code through translated blocks, falling back on the interpreter, within an instruction
 * budget. Each pass of the run loop finds the block at r15, translating it on first use, enters it
 * and reads the progress from the shared budget. Three tables must agree: an entry per word, a bit
 * per translated word and the block starts of each page. A reported store into a marked word drops
 * its page from all three and raises the shared hit flag.
 */
#include "card/cpu/jit/translator.h"

#include <cstdlib>
#include <new>

#include "card/cpu/interpreter.h"
#include "card/cpu/jit/code_cache.h"

namespace card::cpu::jit {
namespace {

constexpr size_t kCacheBytes = 8u << 20;
constexpr uint32_t kWordsPerPage = 1u << (kBlockPageShift - 2);
constexpr uint32_t kLinesPerPage = 1u << (kBlockPageShift - kCodePageShift);

uint32_t page_of(uint32_t a) {
  return a >> kBlockPageShift;
}

}  // namespace

bool Translator::fits(const Core& c) {
  return c.ram_size <= (size_t{1} << 30);
}

Translator::Translator(Core& c)
    : c_(c),
      cache_(std::make_unique<CodeCache>(c, kCacheBytes)),
      blocks_(static_cast<void**>(std::calloc(c.code_words + 1, sizeof(void*)))),
      translated_((c.code_words + 63) / 64 + 1),
      starts_(c.code_words / kWordsPerPage + 1) {
  if (!blocks_) throw std::bad_alloc();
  shared_.blocks = blocks_.get();
  c_.code_written = &Translator::on_code_written;
  c_.translator = this;
}

Translator::~Translator() {
  // Blocks go first because dropping them also clears the kPageTranslated marks in the core, which
  // outlives this object.
  drop_blocks();
  c_.code_written = nullptr;
  c_.translator = nullptr;
}

void Translator::on_code_written(Core& c, uint32_t a) {
  auto& t = *static_cast<Translator*>(c.translator);
  const uint32_t w = a >> 2;
  // A page can hold data beside code, so a store to an unmarked word keeps the blocks. Address
  // 0x1104 is word 1089: element 17, bit 1.
  if (!(t.translated_[w / 64] >> (w % 64) & 1)) return;
  t.drop_page(page_of(a));
  t.shared_.hit = 1;
}

void Translator::drop_page(uint32_t page) {
  for (const Start& start : starts_[page]) {
    CodeCache::retire(blocks_[start.word], start.stale);
    blocks_[start.word] = nullptr;
  }
  starts_[page].clear();
  for (uint32_t i = 0; i < kWordsPerPage / 64; ++i) translated_[page * kWordsPerPage / 64 + i] = 0;
  for (uint32_t line = page * kLinesPerPage; line < (page + 1) * kLinesPerPage; ++line)
    if ((size_t{line} << kCodePageShift) < c_.ram_size) c_.code_pages[line] &= ~kPageTranslated;
}

void Translator::flush() {
  drop_blocks();
  cache_->clear();
}

void Translator::drop_blocks() {
  for (uint32_t page = 0; page < starts_.size(); ++page)
    if (!starts_[page].empty()) drop_page(page);
}

size_t Translator::blocks() const {
  size_t n = 0;
  for (const auto& page : starts_) n += page.size();
  return n;
}

const void* Translator::block_at(uint32_t pc, uint64_t left) {
  const uint32_t w = pc >> 2;
  if (blocks_[w]) return blocks_[w];
  // A block longer than the budget left would not be entered: the interpreter runs it, and
  // it is translated when a run reaches it with budget enough.
  const uint32_t length = cache_->scan(pc);
  if (length > left) return nullptr;
  // Must come before the tables are filled in below, since a flush empties them.
  if (cache_->nearly_full()) flush();
  const void* stale;
  void* entry = const_cast<void*>(cache_->translate(blocks_.get(), &stale));
  for (uint32_t i = w; i < w + length; ++i) translated_[i / 64] |= uint64_t{1} << (i % 64);
  starts_[page_of(pc)].push_back({w, stale});
  // The -1 gives the last byte: two words at 0x1FF8 end at 0x1FFF, so the line at 0x2000 stays
  // unmarked.
  for (uint32_t line = pc >> kCodePageShift; line <= (pc + 4 * length - 1) >> kCodePageShift;
       ++line)
    c_.code_pages[line] |= kPageTranslated;
  blocks_[w] = entry;
  return entry;
}

// The one place a run chooses between translated code and the interpreter: the interpreter
// runs what no block can (a fetch outside RAM, a budget shorter than the next block).
RunResult Translator::run(uint64_t max_instructions) {
  RunResult result{Stop::Budget, 0};
  uint64_t done = 0;
  while (done < max_instructions) {
    const uint32_t pc = c_.r[15];
    const uint64_t left = max_instructions - done;
    const void* entry = (pc >> 2) < c_.code_words ? block_at(pc, left) : nullptr;
    // block_at returns an existing block whatever its length, so the budget is checked again here:
    // with 5 left, a block of 8 goes to the interpreter.
    if (!entry || CodeCache::length_of(entry) > left) {
      RunResult tail = interpret(c_, left);
      tail.executed += done;
      return tail;
    }
    shared_.budget = left;
    shared_.hit = 0;
    const Exit exit = cache_->enter(c_, entry, shared_);
    done += left - shared_.budget;
    if (exit == kExitStop) {
      uint32_t next = c_.stop_pc;
      result.reason = c_.stop;
      if (c_.stop == Stop::DataAbort) result.fault_address = c_.fault;
      if (c_.stop == Stop::Swi) {
        result.swi = c_.swi;
        // Resumes after the SWI and counts it here, as the budget does not yet include it.
        next += 4;
        ++done;
      }
      c_.r[15] = next;
      break;
    }
  }
  result.executed = done;
  return result;
}

}  // namespace card::cpu::jit
