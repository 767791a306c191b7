/*
 * Each queue is a ring: the write and read indices advance separately and wrap at the capacity,
 * while count, room and the two flags change with every byte, so callers test a flag instead of
 * comparing indices. Until init_queues gives a queue storage, it drops what it is given.
 */
#include "resident/display/queue.h"

#include "resident/display/messages.h"
#include "resident/heap.h"
#include "resident/zembrin.h"

namespace resident {

uint16_t init_queue(Zembrin& z, Queue& q, int size) {
  q.q_size = static_cast<uint16_t>(size > kQueueMax ? kQueueMax : (size < 0 ? 0 : size));
  q.q_buf = m_malloc(z, q.q_size);
  if (q.q_buf == 0) output_error_string(z, "init_queue:    Out of memory.\n");
  // This restores the full room even when storage was refused, so such a queue never reports full
  // and dev_out does not wait on it.
  flush_queue(z, q);
  return q.q_buf;
}

void fill_queue(Zembrin& z, Queue& q, int c) {
  // A queue whose storage was refused still claims its size but takes nothing.
  if (q.q_free == 0 || q.q_buf == 0) return;
  if (--q.q_free == 0) q.q_full = 1;
  ++q.q_count;
  z.pc.poke(static_cast<uint16_t>(q.q_buf + q.q_in), static_cast<uint8_t>(c));
  q.q_data = 1;
  if (++q.q_in >= q.q_size) q.q_in = 0;
}

int read_queue(Zembrin& z, Queue& q) {
  // A stored zero byte also reads as 0; only q_data tells the two apart.
  if (q.q_count == 0) return 0;
  if (--q.q_count == 0) q.q_data = 0;
  ++q.q_free;
  const int c = z.pc.peek(static_cast<uint16_t>(q.q_buf + q.q_out));
  q.q_full = 0;
  if (++q.q_out >= q.q_size) q.q_out = 0;
  return c;
}

void flush_queue(Zembrin&, Queue& q) {
  q.q_in = q.q_out = q.q_count = q.q_full = q.q_data = 0;
  q.q_free = q.q_size;
}

Queue& buffer_queue(Zembrin& z, int n) {
  Devices& d = z.devices;
  if (n < 0 || n >= kQueListSize) return d.dummy_que;
  return d.*d.que_list[static_cast<size_t>(n)];
}

void init_queues(Zembrin& z) {
  Devices& d = z.devices;
  for (Queue Devices::*q :
       {&Devices::s_que, &Devices::kb_que, &Devices::lpt_que, &Devices::tx_que, &Devices::rx_que})
    init_queue(z, d.*q, kQueueBytes);
  d.dummy_que = Queue{};
  d.que_list.fill(&Devices::dummy_que);
  d.que_list[0] = &Devices::kb_que;
}

}  // namespace resident
