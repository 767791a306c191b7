/*
 * Checks the byte queues as rings of fixed size: what they hold when full, empty, flushed or left
 * without storage, and which queue a buffer number selects. The tests work on the queues the
 * fixture has set up, or on local ones given to init_queue(), and compare the counters after each
 * step.
 */
#include "resident/display/queue.h"

#include "display_fixture.h"
#include "resident/display/messages.h"

namespace resident {
namespace {

using QueueTest = testing::DisplayFixture;

void expect_fields(const Queue& q, uint16_t count, uint16_t full, uint16_t data) {
  EXPECT_EQ(q.q_count, count);
  // Used and free space must add up to the size after every operation, so a change to one count
  // has to be matched in the other.
  EXPECT_EQ(q.q_count + q.q_free, q.q_size);
  EXPECT_EQ(q.q_full, full);
  EXPECT_EQ(q.q_data, data);
}

TEST_F(QueueTest, HoldsItsSizeDropsTheNextAndWrapsAroundInOrder) {
  Queue& q = z.devices.tx_que;
  // Sends 0 to 128 into 128 places: 0 to 127 are kept and 128 is dropped. Reading the 0 frees one
  // place, which 200 takes, and 201 is dropped in turn, so 1 to 127 and then 200 remain.
  for (int i = 0; i < 129; ++i) fill_queue(z, q, i);
  expect_fields(q, 128, 1, 1);
  EXPECT_EQ(read_queue(z, q), 0);
  expect_fields(q, 127, 0, 1);
  fill_queue(z, q, 200);  // room for exactly one more, at the wrapped slot
  fill_queue(z, q, 201);
  expect_fields(q, 128, 1, 1);
  std::string expected;
  for (int i = 1; i < 128; ++i) expected.push_back(static_cast<char>(i));
  expected.push_back(static_cast<char>(200));
  EXPECT_EQ(drain(q), expected);
  expect_fields(q, 0, 0, 0);
}

TEST_F(QueueTest, ReadingAnEmptyQueueGivesZeroAndChangesNothing) {
  Queue& q = z.devices.kb_que;
  // One byte goes in and out first, so the queue is empty through use and not just newly set up.
  fill_queue(z, q, 'a');
  read_queue(z, q);
  const Queue before = q;
  EXPECT_EQ(read_queue(z, q), 0);
  EXPECT_EQ(q.q_in, before.q_in);
  EXPECT_EQ(q.q_out, before.q_out);
  expect_fields(q, 0, 0, 0);
}

TEST_F(QueueTest, FlushEmptiesAndSizesAreCappedAt255) {
  Queue& q = z.devices.rx_que;
  fill_queue(z, q, 1);
  fill_queue(z, q, 2);
  q.q_spare = 7;
  flush_queue(z, q);
  expect_fields(q, 0, 0, 0);
  EXPECT_EQ(q.q_in, 0);
  EXPECT_EQ(q.q_spare, 7);  // not the queue's to touch

  Queue big;
  EXPECT_NE(init_queue(z, big, 300), 0);
  EXPECT_EQ(big.q_size, 255);
  for (int i = 0; i < 300; ++i) fill_queue(z, big, i);
  EXPECT_EQ(big.q_count, 255);
}

TEST_F(QueueTest, AQueueRefusedItsStorageReportsAndTakesNothing) {
  // Once 64 bytes are refused, a request for 128 must fail too. q_size is still set to 128 then,
  // so the size does not tell whether a queue has storage; the zero result does.
  while (m_malloc(z, 64) != 0) {
  }
  Queue q;
  EXPECT_EQ(init_queue(z, q, 128), 0);
  EXPECT_EQ(q.q_size, 128);
  fill_queue(z, q, 'x');
  EXPECT_EQ(q.q_count, 0);
  EXPECT_EQ(read_queue(z, q), 0);
  // Outside standard I/O mode the report goes through the screen path; in it, to stderr.
  z.core.using_stdio = 1;
  init_queue(z, q, 128);
  EXPECT_EQ(console->err, "Vantrel: init_queue:    Out of memory.\n");
}

TEST_F(QueueTest, BufferNumbersReachTheKeyboardQueueOrTheDummy) {
  EXPECT_EQ(&buffer_queue(z, 0), &z.devices.kb_que);
  for (int n : {1, 8, 9, -1, 255}) EXPECT_EQ(&buffer_queue(z, n), &z.devices.dummy_que) << n;
  // The dummy accepts calls like any queue but keeps nothing, so callers need no check on the
  // buffer number.
  Queue& dummy = buffer_queue(z, 3);
  fill_queue(z, dummy, 'x');
  EXPECT_EQ(read_queue(z, dummy), 0);
  expect_fields(dummy, 0, 0, 0);
}

}  // namespace
}  // namespace resident
