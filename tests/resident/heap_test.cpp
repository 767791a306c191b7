/*
 * Drives the resident's 16-bit heap through allocation, release and deliberate damage, reading its
 * chain straight from PC memory. Blocks lie end to end from heap_first, each opening with a word
 * that holds its length, header included, with bit 0 set when it is free; a one-word sentinel at
 * heap_last ends the chain and counts in heap_blocks. Each test starts on a newly initialised area
 * and checks returned offsets, header words and heap_check against each other.
 */
#include "resident/heap.h"

#include "resident/support/resident_fixture.h"

namespace resident {
namespace {

struct HeapTest : testing::ResidentFixture {
  void SetUp() override { m_malloc_init(z, layout::kHeap, layout::kHeapSize, 0); }
  // The header word sits just below the offset m_malloc returns, so 12 means an allocated block
  // with 10 data bytes and 13 the same block free.
  uint16_t header(uint16_t p) { return z.pc.peekw(static_cast<uint16_t>(p - 2)); }
};

TEST_F(HeapTest, FreshHeapIsOneFreeBlockAndTheSentinel) {
  EXPECT_EQ(z.heap.heap_first, layout::kHeap);
  EXPECT_EQ(z.heap.heap_last, layout::kHeap + layout::kHeapSize - 2);
  EXPECT_EQ(z.heap.heap_blocks, 2);
  EXPECT_EQ(z.pc.peekw(layout::kHeap), layout::kHeapSize - 2 + 1);
  EXPECT_EQ(heap_check(z), 0);
}

TEST_F(HeapTest, LargestAllocationIsTheAreaLessTwoHeaders) {
  // A request is rounded up to even and given 2 header bytes: 43496 needs 43498, the whole free
  // block, while 43497 needs 43500.
  EXPECT_EQ(m_malloc(z, 43497), 0);
  const uint16_t p = m_malloc(z, 43496);
  EXPECT_EQ(p, layout::kHeap + 2);
  EXPECT_EQ(z.heap.heap_blocks, 2);  // an exact fit does not split
  EXPECT_EQ(m_malloc(z, 0), 0);
}

TEST_F(HeapTest, RequestsNearSixtyFourKilobytesDoNotWrap) {
  // With rounding and header added in 16 bits, 0xFFFF would become 2 and 0xFFFE would become 0,
  // and both would seem to fit.
  EXPECT_EQ(m_malloc(z, 0xFFFF), 0);
  EXPECT_EQ(m_malloc(z, 0xFFFE), 0);
  EXPECT_EQ(heap_check(z), 0);
}

TEST_F(HeapTest, ZeroBytesTakeAHeaderOnlyAndOddSizesRoundUp) {
  const uint16_t a = m_malloc(z, 0);
  EXPECT_EQ(a, layout::kHeap + 2);
  EXPECT_EQ(header(a), 2);
  const uint16_t b = m_malloc(z, 5);
  EXPECT_EQ(b, a + 2);
  EXPECT_EQ(header(b), 8);
  EXPECT_EQ(b % 2, 0);
}

TEST_F(HeapTest, FreeingCoalescesWithBothNeighbours) {
  const uint16_t a = m_malloc(z, 10);
  const uint16_t b = m_malloc(z, 20);
  const uint16_t c = m_malloc(z, 30);
  ASSERT_NE(c, 0);
  // Three allocations, the free remainder and the sentinel. Freeing b, between two allocated
  // blocks, leaves the count at 5.
  EXPECT_EQ(z.heap.heap_blocks, 5);
  EXPECT_EQ(m_free(z, b), 0);
  EXPECT_EQ(m_free(z, a), 0);
  EXPECT_EQ(header(a), 12 + 22 + 1);  // one free block of the first two
  EXPECT_EQ(z.heap.heap_blocks, 4);
  EXPECT_EQ(m_free(z, c), 0);  // previous and next free: all one block again
  EXPECT_EQ(z.heap.heap_blocks, 2);
  EXPECT_EQ(z.pc.peekw(layout::kHeap), layout::kHeapSize - 2 + 1);
  EXPECT_EQ(heap_check(z), 0);
}

TEST_F(HeapTest, FirstFitReusesTheEarliestHoleAndSplitsIt) {
  const uint16_t a = m_malloc(z, 100);
  m_malloc(z, 10);
  m_free(z, a);
  const uint16_t small = m_malloc(z, 40);
  EXPECT_EQ(small, a);
  EXPECT_EQ(header(small), 42);
  EXPECT_EQ(z.pc.peekw(static_cast<uint16_t>(a - 2 + 42)), 102 - 42 + 1);
  // A remainder of two bytes becomes a free block of header only.
  const uint16_t rest = m_malloc(z, 56);
  EXPECT_EQ(rest, a + 42);
  EXPECT_EQ(z.pc.peekw(static_cast<uint16_t>(a - 2 + 42 + 58)), 3);
  EXPECT_EQ(heap_check(z), 0);
}

TEST_F(HeapTest, ReleasingWhatIsNotAnAllocatedBlockChangesNothing) {
  const uint16_t a = m_malloc(z, 10);
  EXPECT_EQ(m_free(z, a), 0);
  EXPECT_EQ(m_free(z, a), 1);  // twice
  // First fit hands back the place a had, so b + 4 points into live data rather than at a block.
  const uint16_t b = m_malloc(z, 10);
  for (uint16_t bad :
       {uint16_t(0), uint16_t(1), uint16_t(b + 1), uint16_t(b + 4), uint16_t(0xFFFF)})
    EXPECT_EQ(m_free(z, bad), 1) << bad;
  EXPECT_EQ(z.heap.heap_blocks, 3);
  EXPECT_EQ(heap_check(z), 0);
  EXPECT_TRUE(console->out.empty());
}

TEST_F(HeapTest, CorruptedChainRefusesEveryCallWithItsMessage) {
  const uint16_t a = m_malloc(z, 10);
  // A zero length would keep a walk along the chain on the same block for ever.
  z.pc.pokew(static_cast<uint16_t>(a - 2), 0);
  EXPECT_EQ(heap_check(z), 1);
  EXPECT_EQ(m_malloc(z, 4), 0);
  EXPECT_EQ(m_free(z, a), 1);
  EXPECT_EQ(screen_row(0), "Vantrel: m_malloc:  M_MALLOC CHAIN CORRUPTED.");
  EXPECT_EQ(screen_row(1), "Vantrel: m_free:  M_MALLOC CHAIN CORRUPTED.");
  m_malloc_init(z, layout::kHeap, layout::kHeapSize, 0);
  EXPECT_NE(m_malloc(z, 4), 0);
}

TEST_F(HeapTest, ChecksCatchEveryKindOfBrokenChain) {
  const uint16_t a = m_malloc(z, 10);
  const uint16_t word = header(a);
  struct Case {
    const char* what;
    uint16_t at, value;
  };
  // With a 12-byte first block, a length of 14 lands on the free block's first data word, which
  // initialisation cleared, so it reads as a zero length.
  const Case cases[] = {
      {"sentinel overwritten", z.heap.heap_last, 2},
      {"length running past the sentinel", static_cast<uint16_t>(a - 2), 0xF000},
      {"free length of zero", static_cast<uint16_t>(a - 2), 1},
      {"length that skips the sentinel's place", static_cast<uint16_t>(a - 2), 14},
  };
  for (const Case& c : cases) {
    const uint16_t saved = z.pc.peekw(c.at);
    z.pc.pokew(c.at, c.value);
    EXPECT_EQ(heap_check(z), 1) << c.what;
    z.pc.pokew(c.at, saved);
  }
  EXPECT_EQ(header(a), word);
  EXPECT_EQ(heap_check(z), 0);
  ++z.heap.heap_blocks;
  EXPECT_EQ(heap_check(z), 1) << "block count off by one";
}

TEST_F(HeapTest, InitClearsTheAreaAndTheDebugFlag) {
  const uint16_t a = m_malloc(z, 8);
  z.pc.poke(a, 0x55);
  z.core.malloc_debug_flag = 1;
  m_malloc_init(z, layout::kHeap, layout::kHeapSize, 7);
  EXPECT_EQ(z.pc.peek(a), 0);
  EXPECT_EQ(z.core.malloc_debug_flag, 0);
  EXPECT_EQ(z.heap.heap_blocks, 2);
}

}  // namespace
}  // namespace resident
