// Arbitrary terminal input through the key decoder, in pieces at chosen times: every byte
// stream must settle into keys, with nothing left waiting once its deadline has passed.
#include <string_view>
#include <vector>

#include "fuzz/targets.h"
#include "pc/console/key_decoder.h"

namespace fuzz {

void fuzz_key_decoder(const uint8_t* data, size_t size) {
  pc::KeyDecoder decoder;
  std::vector<pc::Key> keys;
  uint64_t now = 0;
  // Each piece: a length byte (low 4 bits) with a pause before it (high 4 bits), then bytes.
  size_t i = 0;
  while (i < size) {
    const size_t n = std::min<size_t>(data[i] & 0x0F, size - i - 1);
    now += uint64_t(data[i] >> 4) * pc::KeyDecoder::kEscWaitNs / 4;
    decoder.settle(now, keys);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i + 1), n), now, keys);
    i += 1 + n;
  }
  if (const auto deadline = decoder.deadline()) {
    decoder.settle(*deadline, keys);
    if (decoder.deadline()) broken("a sequence still waits after its deadline");
  }
}

}  // namespace fuzz
