// Arbitrary sequences of allocations, frees of good and bad pointers, and stray writes into
// the private heap. While nothing has written over it the chain must stay consistent and the
// blocks must lie inside the heap without overlapping; once something has, the heap may
// refuse its calls but must never crash or hand out memory outside itself.
#include <algorithm>
#include <utility>
#include <vector>

#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/heap.h"
#include "resident/layout.h"

namespace fuzz {

namespace {

struct Block {
  uint16_t at, size;
  uint8_t tag;
};

// Read in pieces into a buffer of its own: a block can be most of the heap, and buffers
// allocated afresh for every free would be new memory each time under the sanitizer's
// quarantine.
bool tag_intact(resident::Zembrin& z, const Block& b) {
  uint8_t now[256];
  for (uint32_t done = 0; done < b.size;) {
    const uint32_t n = std::min<uint32_t>(sizeof now, b.size - done);
    z.pc.copy_out(static_cast<uint16_t>(b.at + done), now, n);
    if (std::any_of(now, now + n, [&b](uint8_t v) { return v != b.tag; })) return false;
    done += n;
  }
  return true;
}

}  // namespace

void fuzz_heap(const uint8_t* data, size_t size) {
  static ResidentHost host(ScratchDrive::Seed::Empty);
  host.input([&] {
    resident::Zembrin& z = host.z();
    using resident::layout::kHeap;
    using resident::layout::kHeapSize;
    resident::m_malloc_init(z, kHeap, kHeapSize, 0);
    std::vector<Block> live;
    bool overwritten = false;
    // A call that meets a corrupted chain only reports it on the screen and gives up; once
    // one has, the next calls are left out for as long as the chain stays corrupted (a
    // stray write can mend it), as they could only print the same report again.
    bool reported = false;
    const auto refused = [&] {
      if (!overwritten || resident::heap_check(z) == 0) return false;
      return std::exchange(reported, true);
    };
    for (size_t i = 0; i + 2 < size; i += 3) {
      const uint16_t arg = static_cast<uint16_t>(data[i + 1] | data[i + 2] << 8);
      switch (data[i] & 3) {
        case 0: {
          if (refused()) break;
          const uint16_t p = resident::m_malloc(z, arg);
          if (p == 0) break;
          if (p < kHeap || uint32_t{p} + arg > uint32_t{kHeap} + kHeapSize)
            broken("a block outside the heap");
          const Block b{p, arg, static_cast<uint8_t>(i)};
          if (!overwritten)
            for (const Block& o : live)
              if (p < o.at + o.size && o.at < p + arg) broken("two blocks overlap");
          z.pc.mem().fill(z.pc.ds(), p, b.tag, arg);
          live.push_back(b);
          break;
        }
        case 1: {
          if (live.empty()) break;
          const size_t k = arg % live.size();
          if (!overwritten && !tag_intact(z, live[k])) broken("a block's data was changed");
          if (!refused() && resident::m_free(z, live[k].at) != 0 && !overwritten)
            broken("a good free refused");
          live.erase(live.begin() + static_cast<long>(k));
          break;
        }
        case 2: {
          const bool good =
              std::any_of(live.begin(), live.end(), [arg](const Block& b) { return b.at == arg; });
          if (good || refused()) break;
          if (resident::m_free(z, arg) == 0 && !overwritten) broken("a bad pointer was freed");
          break;
        }
        default:
          z.pc.poke(static_cast<uint16_t>(kHeap + arg % kHeapSize), data[i] ^ data[i + 1]);
          overwritten = true;
          break;
      }
      if (!overwritten && resident::heap_check(z) != 0) broken("the chain broke by itself");
    }
  });
}

}  // namespace fuzz
