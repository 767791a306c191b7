/*
 * Measures host time from the moment the clock is constructed, and gives the virtual clock a fixed
 * starting date.
 */
#include "pc/clock.h"

#include <chrono>
#include <thread>

namespace pc {

namespace {
uint64_t steady_ns() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
}  // namespace

HostClock::HostClock() : Clock(kSafePointsPerRead), origin_ns_(steady_ns()) {
  const std::time_t t = std::time(nullptr);
  localtime_r(&t, &start_);
}

uint64_t HostClock::now_ns() {
  // Passing through seen() restarts the countdown, so the next 127 safe points answer with this
  // reading.
  return seen(steady_ns() - origin_ns_);
}

void HostClock::idle(uint64_t ns) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

VirtualClock::VirtualClock() : Clock(1) {
  start_.tm_year = 2026 - 1900;
  start_.tm_mon = 0;
  start_.tm_mday = 1;
  start_.tm_hour = 12;
  // 1 January 2026 is a Thursday, day 4 counted from Sunday.
  start_.tm_wday = 4;
  start_.tm_isdst = 0;
}

}  // namespace pc
