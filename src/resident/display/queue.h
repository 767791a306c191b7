// Byte queues between the coprocessor's requests and the PC's devices: fixed storage from the
// private heap, constant-time operations, and a full queue that drops rather than grows.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

struct Queue {
  uint16_t q_in = 0;     // next slot to write
  uint16_t q_out = 0;    // next slot to read
  uint16_t q_size = 0;   // capacity, at most 255
  uint16_t q_count = 0;  // bytes held
  uint16_t q_free = 0;   // room left
  uint16_t q_full = 0;   // 1 once the room has run out, 0 after any read
  uint16_t q_data = 0;   // 1 while bytes are held
  uint16_t q_spare = 0;  // left to OSBYTE, which keeps a setting in the serial input queue's copy
  uint16_t q_buf = 0;    // near offset of the storage; 0 when the heap refused it
};

constexpr int kQueueBytes = 128;
constexpr int kQueueMax = 255;
// OSBYTE's buffer numbers 0 to 8.
constexpr int kQueListSize = 9;

// Takes storage for `size` bytes (at most 255) and empties the queue; returns the storage.
uint16_t init_queue(Zembrin& z, Queue& q, int size);
// Appends c, or drops it when the queue is full.
void fill_queue(Zembrin& z, Queue& q, int c);
// The oldest byte, or 0 from an empty queue (which stays as it was).
int read_queue(Zembrin& z, Queue& q);
void flush_queue(Zembrin& z, Queue& q);
// The queue of OSBYTE buffer number n through `que_list`; numbers outside 0 to 8 get the dummy
// queue.
Queue& buffer_queue(Zembrin& z, int n);
// The five 128-byte queues in the order start-up creates them, and `que_list` with the
// keyboard queue as buffer 0 and the dummy queue everywhere else.
void init_queues(Zembrin& z);

}  // namespace resident
