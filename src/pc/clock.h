// Time sources for the PC: the host's clocks when interactive, a virtual clock for
// repeatable runs and tests.
#pragma once

#include <climits>
#include <cstdint>
#include <ctime>

namespace pc {

class Clock {
 public:
  // Safe points a reading answers for a clock that moves only when the machine idles it (and
  // when its owner sets it back along with a snapshot of the PC): nothing can fall due
  // between those, so the reading serves every safe point until the clock next moves.
  static constexpr unsigned kUntilMoved = INT_MAX;

  virtual ~Clock() = default;
  // Nanoseconds since the machine was switched on.
  virtual uint64_t now_ns() = 0;
  // Local date and time at switch-on: what the BIOS and DOS clocks start from.
  virtual std::tm start_local() = 0;
  // Called at every safe point of the machine (port access, BIOS and DOS calls): the time
  // as a safe point sees it, to tell whether a tick is due. A clock whose reads cost more
  // than a safe point answers most of them with its last reading.
  uint64_t safe_point_ns() {
    if (--unread_left_ > 0) return seen_ns_;
    unread_left_ = safe_points_per_read_;
    return seen_ns_ = safe_point_read();
  }
  // The reading that the safe points to come answer with until the next one is taken.
  uint64_t last_reading() const { return seen_ns_; }
  // Those safe points, handed to a caller that counts them itself: the next safe_point_ns()
  // reads afresh.
  unsigned take_unread() {
    const unsigned n = unread_left_ - 1;
    unread_left_ = 1;
    return n;
  }

 protected:
  // Only the machine idles its clock (Machine::idle), so that it knows the clock has moved.
  friend class Machine;
  // The machine has nothing to do until `ns` from now at the latest (waiting for a key
  // or a tick). A host clock may sleep; a virtual clock moves on.
  virtual void idle(uint64_t ns) = 0;
  explicit Clock(unsigned safe_points_per_read) : safe_points_per_read_(safe_points_per_read) {}
  // The reading a safe point takes when its turn comes.
  virtual uint64_t safe_point_read() { return now_ns(); }
  // A reading taken for another reason also serves the safe points that follow.
  uint64_t seen(uint64_t ns) {
    unread_left_ = safe_points_per_read_;
    return seen_ns_ = ns;
  }

 private:
  unsigned safe_points_per_read_;
  unsigned unread_left_ = 1;
  uint64_t seen_ns_ = 0;
};

// Safe points read the host's clock afresh only every kSafePointsPerRead of them (and after
// any other read): a read costs more than most safe points, and ticks come 55 ms apart.
class HostClock final : public Clock {
 public:
  static constexpr unsigned kSafePointsPerRead = 128;

  HostClock();
  uint64_t now_ns() override;
  std::tm start_local() override { return start_; }

 private:
  void idle(uint64_t ns) override;

  uint64_t origin_ns_;
  std::tm start_{};
};

// Starts at a fixed local time and moves only when told: by advance(), by `step_ns`
// at each safe point, and by whatever an idle wait asks for.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::tm start, uint64_t step_ns = 0)
      : Clock(1), start_(start), step_ns_(step_ns) {}
  VirtualClock();  // 2026-01-01 12:00:00, no step
  uint64_t now_ns() override { return now_; }
  std::tm start_local() override { return start_; }
  void advance(uint64_t ns) { now_ += ns; }
  void set_step(uint64_t ns) { step_ns_ = ns; }

 private:
  void idle(uint64_t ns) override { now_ += ns; }
  uint64_t safe_point_read() override { return now_ += step_ns_; }

  std::tm start_{};
  uint64_t step_ns_ = 0;
  uint64_t now_ = 0;
};

}  // namespace pc
