/*
 * Serves allocations from blocks laid end to end in PC memory, where each header's length leads to
 * the next header. Setup makes one free block and a zero sentinel; m_malloc splits the first block
 * that is large enough, and m_free merges a released block with free neighbours on both sides.
 * Both first run heap_check, which compares the headers it walks with heap_blocks, so a split or
 * merge that left the count wrong would make later calls refuse.
 */
#include "resident/heap.h"

#include "resident/display/messages.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// A header holds the block's length (even, header included) with bit 0 set while it is free.
constexpr uint16_t kFree = 1;

uint16_t header(Zembrin& z, uint32_t at) {
  return z.pc.peekw(static_cast<uint16_t>(at));
}
void set_header(Zembrin& z, uint32_t at, uint32_t v) {
  z.pc.pokew(static_cast<uint16_t>(at), static_cast<uint16_t>(v));
}
uint32_t length(uint16_t h) {
  return h & ~uint32_t{kFree};
}
bool is_free(uint16_t h) {
  return (h & kFree) != 0;
}

}  // namespace

void m_malloc_init(Zembrin& z, uint16_t start, uint16_t size, uint16_t /*unused*/) {
  Heap& h = z.heap;
  z.pc.mem().fill(z.pc.ds(), start, 0, size);
  // Blocks start at even offsets and have even lengths, which leaves bit 0 of a header free for
  // the flag.
  h.heap_first = static_cast<uint16_t>((start + 1u) & ~1u);
  // The sentinel takes the last even word: start 1000h and size 43500 put it at B9EAh, leaving a
  // first block of 43498 bytes.
  h.heap_last = static_cast<uint16_t>((uint32_t{start} + size - 2) & ~1u);
  h.heap_blocks = 2;
  set_header(z, h.heap_first, uint32_t{h.heap_last} - h.heap_first + kFree);
  set_header(z, h.heap_last, 0);
  z.core.malloc_debug_flag = 0;
}

int heap_check(Zembrin& z) {
  const Heap& h = z.heap;
  if (header(z, h.heap_last) != 0) return 1;
  uint32_t cur = h.heap_first;
  uint32_t count = 0;
  for (;;) {
    ++count;
    const uint16_t word = header(z, cur);
    if (cur == h.heap_last || word == 0 || count >= h.heap_blocks) break;
    const uint32_t next = cur + length(word);
    // Each step must move forward and stop at the sentinel at the latest, so a damaged length can
    // neither loop nor lead outside the heap.
    if (next < h.heap_first || next <= cur || next > h.heap_last) break;
    cur = next;
  }
  return cur == h.heap_last && header(z, h.heap_last) == 0 && count == h.heap_blocks ? 0 : 1;
}

uint16_t m_malloc(Zembrin& z, uint16_t size) {
  if (heap_check(z) != 0) {
    output_error_string(z, "m_malloc:  M_MALLOC CHAIN CORRUPTED.\n");
    return 0;
  }
  Heap& h = z.heap;
  // Counted in 32 bits: a request near 64 KB must not wrap round to a small block.
  const uint32_t needed = ((uint32_t{size} + 1) & ~1u) + 2;
  for (uint32_t cur = h.heap_first; cur != h.heap_last; cur += length(header(z, cur))) {
    const uint16_t word = header(z, cur);
    if (!is_free(word) || length(word) < needed) continue;
    const uint32_t rest = length(word) - needed;
    set_header(z, cur, needed);
    if (rest != 0) {
      set_header(z, cur + needed, rest + kFree);
      ++h.heap_blocks;
    }
    return static_cast<uint16_t>(cur + 2);
  }
  return 0;
}

int m_free(Zembrin& z, uint16_t p) {
  if (heap_check(z) != 0) {
    output_error_string(z, "m_free:  M_MALLOC CHAIN CORRUPTED.\n");
    return 1;
  }
  Heap& h = z.heap;
  // A null pointer wraps to FFFFFFFEh here, matches no block and is refused.
  const uint32_t target = uint32_t{p} - 2;
  uint32_t prev = 0;
  bool has_prev = false;
  uint32_t cur = h.heap_first;
  while (cur != h.heap_last && cur != target) {
    prev = cur;
    has_prev = true;
    cur += length(header(z, cur));
  }
  if (cur == h.heap_last || is_free(header(z, cur))) return 1;

  const uint32_t next = cur + length(header(z, cur));
  const bool prev_free = has_prev && is_free(header(z, prev));
  const bool next_free = next != h.heap_last && is_free(header(z, next));
  const uint32_t next_len = next_free ? length(header(z, next)) : 0;
  if (prev_free) {
    // Free blocks of 10 and 20 around one of 8 become a single block of 38, with two headers
    // fewer.
    set_header(z, prev, length(header(z, prev)) + length(header(z, cur)) + next_len + kFree);
    h.heap_blocks = static_cast<uint16_t>(h.heap_blocks - (next_free ? 2 : 1));
  } else {
    set_header(z, cur, length(header(z, cur)) + next_len + kFree);
    if (next_free) --h.heap_blocks;
  }
  return 0;
}

}  // namespace resident
