// One direction of a Tube register: a small FIFO whose writer and reader see the flags the
// chip gives them. Register 1's 24 bytes flow freely. Register 3 in two-byte mode moves whole
// pairs: it shows data only once both bytes are in, and takes new bytes only once both have
// been read, which is what makes that mode pace correctly.
#pragma once

#include <array>
#include <bit>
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
    update();
  }
  size_t depth() const { return depth_; }

  // Both flags are kept up to date by every change, as the chip's status lines are.
  bool room() const { return room_; }
  bool data() const { return data_; }
  size_t count() const { return count_; }

  // A write without room is lost, as on the chip.
  void write(uint8_t v) {
    if (!room_) return;
    buf_[(head_ + count_) & kMask] = v;
    if (++count_ == depth_) full_ = true;
    update();
  }
  // A read without data returns the last byte read again.
  uint8_t read() {
    if (count_ == 0) return last_;
    last_ = buf_[head_];
    head_ = (head_ + 1) & kMask;
    if (--count_ == 0) full_ = false;
    update();
    return last_;
  }
  void clear() {
    head_ = count_ = 0;
    full_ = false;
    update();
  }

 private:
  static constexpr size_t kSlots = std::bit_ceil(N);
  static constexpr size_t kMask = kSlots - 1;

  void update() {
    room_ = grouped_ ? !full_ && count_ < depth_ : count_ < depth_;
    data_ = grouped_ ? full_ : count_ > 0;
  }

  std::array<uint8_t, kSlots> buf_{};
  size_t depth_ = N;
  bool grouped_ = false;
  size_t head_ = 0;
  size_t count_ = 0;
  bool full_ = false;
  bool room_ = true;
  bool data_ = false;
  uint8_t last_ = 0;
};

}  // namespace card::tube
