// The private heap, `m_malloc_space`: the resident cannot grow once it is resident, so every
// dynamic allocation comes from one first-fit chain of blocks inside its own data segment.
// Pointers are near offsets in that segment; 0 is the null pointer.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

struct Heap {
  uint16_t heap_first = 0;   // the first block
  uint16_t heap_last = 0;    // the end sentinel, a header word of 0
  uint16_t heap_blocks = 0;  // headers in the chain, the sentinel included
};

void m_malloc_init(Zembrin& z, uint16_t start, uint16_t size, uint16_t unused);
// The data of a block of at least `size` bytes, or 0 when none is free.
uint16_t m_malloc(Zembrin& z, uint16_t size);
// 0 when freed; 1 when `p` is not an allocated block of the heap or the chain is corrupted.
int m_free(Zembrin& z, uint16_t p);
// 0 when the chain is consistent, 1 when it is corrupted.
int heap_check(Zembrin& z);

}  // namespace resident
