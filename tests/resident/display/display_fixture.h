// A resident with its heap and queues set up, as start-up leaves them, and ways to look at
// what a queue holds without taking it.
#pragma once

#include <string>

#include "resident/display/queue.h"
#include "resident/heap.h"
#include "resident/support/resident_fixture.h"

namespace resident::testing {

class DisplayFixture : public ResidentFixture {
 protected:
  void SetUp() override {
    m_malloc_init(z, layout::kHeap, layout::kHeapSize, 0);
    init_queues(z);
  }

  // Takes every byte of the queue.
  std::string drain(Queue& q) {
    std::string s;
    while (q.q_count > 0) s.push_back(static_cast<char>(read_queue(z, q)));
    return s;
  }
};

}  // namespace resident::testing
