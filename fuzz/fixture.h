// What every stateful fuzz target shares: a clock that stands still unless the machine waits,
// and the check that restoring a fixture between inputs leaves no state behind.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/targets.h"
#include "pc/clock.h"
#include "pc/memory.h"

namespace fuzz {

// Starts at 2026-01-01 12:00:00 and moves only by the machine's idle waits; the fixture
// that owns it sets `now` back right after it restores the PC, whose next safe point then
// reads it. A reading answers every safe point until the clock moves, and a tick falls due
// exactly when a wait moves it.
class FixedClock final : public pc::Clock {
 public:
  FixedClock() : pc::Clock(kUntilMoved) {}
  uint64_t now_ns() override { return now; }
  std::tm start_local() override;

  uint64_t now = 0;

 private:
  void idle(uint64_t ns) override { now += ns; }
  uint64_t safe_point_read() override { return now; }
};

// What a run leaves behind, by part, so that a difference says where it lies.
class Digest {
 public:
  void add(std::string name, uint64_t value) { parts_.emplace_back(std::move(name), value); }
  void add(std::string name, const void* bytes, size_t n);
  // The pages of memory written since the last restore.
  void add_memory(const pc::Memory& mem);
  // The parts that differ from another digest's, by name; empty when none do.
  std::string differences(const Digest& other) const;

 private:
  std::vector<std::pair<std::string, uint64_t>> parts_;
};

// Runs inputs, and now and then one twice: both runs must leave the same digest, or the
// restore before each left something of the run before behind. The fuzz build checks the
// first kEvery inputs (so that an input run alone is checked) and every kEvery-th after,
// so that the check costs little; the replays check every one.
class Repeat {
 public:
#ifdef VANTREL_FUZZ_BUILD
  static constexpr unsigned kEvery = 64;
#else
  static constexpr unsigned kEvery = 1;
#endif

  template <class Run, class MakeDigest>
  void run(Run&& run, MakeDigest&& digest) {
    checking_ = false;
    run();
    if (++count_ > kEvery && count_ % kEvery != 0) return;
    const Digest first = digest();
    checking_ = true;
    run();
    checking_ = false;
    if (const std::string d = digest().differences(first); !d.empty()) differ(d);
  }
  // Whether this run is the second of a check: its restore may verify itself in full.
  bool checking() const {
    return checking_;
  }

 private:
  [[noreturn]] static void differ(const std::string& parts);

  unsigned count_ = 0;
  bool checking_ = false;
};

}  // namespace fuzz
