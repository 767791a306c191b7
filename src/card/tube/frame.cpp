#include "card/tube/frame.h"

namespace card::tube {

Frame FrameDecoder::feed(uint8_t byte) {
  if (need_ == 0) {
    if (byte & 0x80) return Frame{Frame::Error, byte, 0};
    if (byte == 5) {
      type_ = byte;
      need_ = 1;
    } else if (byte <= 7) {
      type_ = byte;
      need_ = 6;
      got_ = 0;
      address_ = 0;
    }
    // Any other byte opens nothing: the PC never sends it, and garbage must not wedge us.
    return Frame{};
  }
  --need_;
  if (type_ == 5) return Frame{Frame::Release, type_, 0};
  // Bytes 1-4 of the six are the address; the first and the last are the sync bytes.
  if (got_ >= 1 && got_ <= 4) address_ = address_ << 8 | byte;
  ++got_;
  if (need_ > 0) return Frame{};
  return Frame{type_ == 4 ? Frame::Start : Frame::Transfer, type_, address_};
}

}  // namespace card::tube
