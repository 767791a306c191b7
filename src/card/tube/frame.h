// Register 4 as the PC uses it, decoded byte by byte: a transfer header (type, 0, the address
// most significant byte first, 0), a program start (type 4 with the same layout), a release
// (5, 0), and the first byte of an error (any byte with bit 7 set, between sequences).
#pragma once

#include <cstdint>

namespace card::tube {

struct Frame {
  enum Kind { None, Transfer, Start, Release, Error };
  Kind kind = None;
  uint8_t type = 0;      // the transfer type byte (Transfer, Start), or the error byte
  uint32_t address = 0;  // Transfer and Start

  // Types 0, 2 and 6 move data to the PC; 1, 3 and 7 from it.
  bool to_pc() const { return (type & 1) == 0; }
};

class FrameDecoder {
 public:
  // Takes the next register-4 byte; returns the sequence it completes, or None.
  Frame feed(uint8_t byte);
  void reset() { need_ = 0; }

 private:
  uint8_t type_ = 0;
  int need_ = 0;  // bytes still to come of the current sequence
  int got_ = 0;
  uint32_t address_ = 0;
};

}  // namespace card::tube
