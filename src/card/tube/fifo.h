// One direction of a Tube register: a small FIFO whose writer and reader see the flags the
// chip gives them. Register 1's 24 bytes flow freely. Register 3 in two-byte mode moves whole
// pairs: it shows data only once both bytes are in, and takes new bytes only once both have
// been read, which is what makes that mode pace correctly.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace card::tube {

template <size_t N>
class Fifo {
 public:
  // The number of bytes that make the register full (1 <= depth <= N), and whether it moves
  // them as one group.
  void set_depth(size_t depth, bool grouped = false) {
    depth_ = static_cast<uint32_t>(depth);
    grouped_ = grouped;
    set_limits();
  }
  size_t depth() const { return depth_; }

  bool room() const { return count_ < room_below_; }
  bool data() const { return count_ >= data_from_; }
  size_t count() const { return count_; }

  // A write without room is lost, as on the chip.
  void write(uint8_t v) {
    if (!room()) return;
    buf_[(head_ + count_) & kMask] = v;
    if (++count_ == depth_) {
      full_ = true;
      set_limits();
    }
  }
  // As many of the n bytes as there is room for, as that many writes would leave the
  // register; gives how many.
  size_t write_some(const uint8_t* v, size_t n) {
    const size_t k = std::min<size_t>(n, count_ < room_below_ ? room_below_ - count_ : 0);
    if (k == 0) return 0;  // nothing to copy, and v may be null
    const uint32_t at = (head_ + count_) & kMask;
    const size_t first = std::min<size_t>(k, kSlots - at);
    std::memcpy(buf_.data() + at, v, first);
    std::memcpy(buf_.data(), v + first, k - first);
    count_ += uint32_t(k);
    if (count_ == depth_) {
      full_ = true;
      set_limits();
    }
    return k;
  }
  // A read without data returns the last byte read again. The read that empties the register
  // starts it again at its buffer's start, so that a fill of the empty register lies in one
  // piece.
  uint8_t read() {
    if (count_ == 0) return last_;
    last_ = buf_[head_];
    head_ = (head_ + 1) & kMask;
    if (--count_ == 0) {
      head_ = 0;
      full_ = false;
      set_limits();
    }
    return last_;
  }
  // The full register read and written again straight away: the byte read goes, `v` takes
  // its place.
  uint8_t swap(uint8_t v) {
    last_ = buf_[head_];
    buf_[head_] = v;
    return last_;
  }
  // A byte written to the empty register and read straight away: only the last byte read
  // remains of it.
  void pass(uint8_t v) { last_ = v; }
  // The byte the next read takes, and the one k reads on (k < count()).
  uint8_t next() const { return buf_[head_]; }
  uint8_t at(size_t k) const { return buf_[(head_ + k) & kMask]; }
  // The bytes the next reads take that lie one after another in the buffer, and how many.
  const uint8_t* run(size_t& n) const {
    n = std::min<size_t>(count_, kSlots - head_);
    return buf_.data() + head_;
  }
  // n reads of bytes from run() that leave at least one byte: the last of them `last`.
  void took(size_t n, uint8_t last) {
    head_ = (head_ + uint32_t(n)) & kMask;
    count_ -= uint32_t(n);
    last_ = last;
  }
  // A run of swaps, the last byte read `last` and `next` in its place.
  void swapped(uint8_t last, uint8_t next) {
    last_ = last;
    buf_[head_] = next;
  }
  void clear() {
    head_ = count_ = 0;
    full_ = false;
    set_limits();
  }

 private:
  static constexpr uint32_t kSlots = std::bit_ceil(N);
  static constexpr uint32_t kMask = kSlots - 1;

  // The flags as bounds on the count, moved only when the register fills or empties: a
  // grouped register shows data only once full and takes bytes only once emptied.
  void set_limits() {
    room_below_ = grouped_ && full_ ? 0 : depth_;
    data_from_ = grouped_ && !full_ ? depth_ : 1;
  }

  std::array<uint8_t, kSlots> buf_{};
  uint32_t depth_ = N;
  uint32_t head_ = 0;
  uint32_t count_ = 0;
  uint32_t room_below_ = N;
  uint32_t data_from_ = 1;
  bool grouped_ = false;
  bool full_ = false;
  uint8_t last_ = 0;
};

}  // namespace card::tube
