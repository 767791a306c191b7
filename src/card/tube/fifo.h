// One direction of a Tube register: a small FIFO whose writer and reader see the flags the
// chip gives them. Register 1's 24 bytes flow freely. Register 3 in two-byte mode moves whole
// pairs: it shows data only once both bytes are in, and takes new bytes only once both have
// been read, which is what makes that mode pace correctly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace card::tube {

template <size_t N>
class Fifo {
 public:
  // The number of bytes that make the register full (1 <= depth <= N), and whether it moves
  // them as one group.
  void set_depth(size_t depth, bool grouped = false) {
    depth_ = depth;
    grouped_ = grouped;
  }
  size_t depth() const { return depth_; }

  bool room() const { return grouped_ ? !full_ && count_ < depth_ : count_ < depth_; }
  bool data() const { return grouped_ ? full_ : count_ > 0; }
  size_t count() const { return count_; }

  // A write without room is lost, as on the chip.
  void write(uint8_t v) {
    if (!room()) return;
    buf_[(head_ + count_) % N] = v;
    if (++count_ == depth_) full_ = true;
  }
  // A read without data returns the last byte read again.
  uint8_t read() {
    if (count_ == 0) return last_;
    last_ = buf_[head_];
    head_ = (head_ + 1) % N;
    if (--count_ == 0) full_ = false;
    return last_;
  }
  void clear() {
    head_ = count_ = 0;
    full_ = false;
  }

 private:
  std::array<uint8_t, N> buf_{};
  size_t depth_ = N;
  bool grouped_ = false;
  size_t head_ = 0;
  size_t count_ = 0;
  bool full_ = false;
  uint8_t last_ = 0;
};

}  // namespace card::tube
