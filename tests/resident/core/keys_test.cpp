/*
 * Client text reaches the keyboard queue in steps: a far string is copied into a bounded buffer,
 * its ! escapes are translated, and the result is queued. The tests check each step at its limits.
 */
#include "resident/core/keys.h"

#include "resident/core/armint_fixture.h"

namespace resident {
namespace {

TEST(TranslateKeys, BangEscapes) {
  struct Case {
    std::string in;
    int limit;
    int result;
    std::string out;
  };
  // An escape keeps the low five bits of the next character: M (4Dh) and m (6Dh) both give 0Dh, [
  // (5Bh) gives 1Bh and @ gives 0. The limit counts translated bytes, so ab!M fits in 3.
  const Case cases[] = {
      {"cat", 10, 0, "cat"},
      {"a!!b", 10, 0, "a!b"},
      {"!M!m![", 10, 0, "\r\r\x1B"},
      {"end!", 10, 0, "end!"},
      {"! x", 10, 0, "! x"},
      {"!\x01", 10, 0, "!\x01"},
      {"!\xC1", 10, 0, "!\xC1"},  // a byte of 80h or above is no escape
      {"a!@b", 10, 0, std::string("a\0b", 3)},
      {"abcd", 4, 0, "abcd"},
      {"abcde", 4, -1, "abcd"},
      {"ab!M", 3, 0, "ab\r"},
      {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    char out[32];
    EXPECT_EQ(translate_keys(c.in.c_str(), c.limit, out), c.result) << c.in;
    // Compared by length, since the output may contain a NUL.
    EXPECT_EQ(std::string(out, c.out.size()), c.out) << c.in;
  }
}

using KeyTextTest = testing::ArmintFixture;

TEST_F(KeyTextTest, KeysGoInWholeOrNotAtAll) {
  Queue& kb = z.devices.kb_que;
  // Leaves three free places: abcd needs four, while a!Mc becomes three bytes.
  for (int i = 0; i < kQueueBytes - 3; ++i) fill_queue(z, kb, 'z');
  EXPECT_EQ(put_keys(z, "abcd"), -1);
  EXPECT_EQ(kb.q_count, kQueueBytes - 3);
  EXPECT_EQ(put_keys(z, "a!Mc"), 0);
  EXPECT_EQ(kb.q_count, kQueueBytes);
  flush_queue(z, kb);
  EXPECT_EQ(put_keys(z, "x!@y"), 0);  // the NUL ends the text
  EXPECT_EQ(kb_contents(), "x");
}

TEST_F(KeyTextTest, FarStringsAreBoundedAndWrapInTheirSegment) {
  char buf[8];
  pc.machine().mem().write_string(kClientSeg, 0x10, "hello");
  copy_far_string(z, buf, sizeof buf, kClientSeg, 0x10);
  EXPECT_EQ(std::string(buf), "hello");
  // With no NUL in reach, the copy stops at seven characters and its own NUL.
  pc.machine().mem().fill(kClientSeg, 0x20, 'x', 64);
  copy_far_string(z, buf, sizeof buf, kClientSeg, 0x20);
  EXPECT_EQ(std::string(buf), "xxxxxxx");
  pc.machine().mem().write_string(kClientSeg, 0xFFFD, "abc");  // the NUL lands at 0000
  pc.machine().mem().write8(kClientSeg + 0x1000, 0, 'X');      // the next segment's byte
  copy_far_string(z, buf, sizeof buf, kClientSeg, 0xFFFD);
  EXPECT_EQ(std::string(buf), "abc");
}

}  // namespace
}  // namespace resident
