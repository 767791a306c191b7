/*
 * Exercises the register layer from single bytes up to framed blocks, with a scripted peer on the
 * card's side. Reads and writes poll a status port and give kTubeTimeout if the register never
 * becomes ready; parameter blocks and strings on register 2 pass that result on. Block data on
 * register 3 needs a header on register 4 first and a closing 5, 0 after it. The peer's log and
 * read counts grow through a test until cleared, so several checks cover earlier writes too.
 */
#include "resident/tube/registers.h"

#include "resident/support/peer_fixture.h"
#include "resident/tube/framing.h"
#include "resident/tube/parameters.h"

namespace resident {
namespace {

using V = std::vector<uint8_t>;
using TubeTest = testing::PeerFixture;

TEST_F(TubeTest, SingleBytesMoveOnEachRegister) {
  z.pc.outp(z.tube.reg1_status, kCtlSetM);  // register 3 moves under M
  // Each register gets its own value, A1h to A4h, so a read from the wrong one shows.
  for (int reg = 1; reg <= 4; ++reg) peer.send(reg, {static_cast<uint8_t>(0xA0 + reg)});
  EXPECT_EQ(rd_reg1(z), 0xA1);
  EXPECT_EQ(rd_reg2(z), 0xA2);
  EXPECT_EQ(rd_reg3(z), 0xA3);
  EXPECT_EQ(rd_reg4(z), 0xA4);
  EXPECT_EQ(wr_reg1(z, 0x1C0), 0);  // the low byte goes out
  EXPECT_EQ(wr_reg2(z, 2), 0);
  EXPECT_EQ(wr_reg3(z, 3), 0);
  EXPECT_EQ(wr_reg4(z, 5), 0);
  EXPECT_EQ(peer.written(1), V{0xC0});
  EXPECT_EQ(peer.written(2), V{2});
  EXPECT_EQ(peer.written(3), V{3});
  EXPECT_EQ(peer.written(4), V{5});
}

TEST_F(TubeTest, ARegisterThatNeverBecomesReadyTimesOutAfter65535Polls) {
  EXPECT_EQ(rd_reg2(z), kTubeTimeout);
  // The peer counts reads by port offset, not by register: 2 is register 2's status and 3 its
  // data. The data port must stay unread after a time-out. Offset 6, used below, is register 4's
  // status.
  EXPECT_EQ(peer.reads(2), 65535u);
  EXPECT_EQ(peer.reads(3), 0u);
  peer.stall(4);
  EXPECT_EQ(wr_reg4(z, 9), kTubeTimeout);
  EXPECT_EQ(peer.reads(6), 65535u);
  EXPECT_TRUE(peer.written(4).empty());
}

TEST_F(TubeTest, PortsFollowTheBase) {
  card::scripted::Peer other;
  const pc::PortMapping plugged(pc.machine().ports(), 0x3A0, 8, other);
  // Status and data ports alternate from the base, register 1 first. The byte is queued only on
  // the second peer, and the first must see no polling at all.
  z.tube = Tube{0x3A0, 0x3A1, 0x3A2, 0x3A3, 0x3A4, 0x3A5, 0x3A6, 0x3A7};
  other.send(2, {7});
  EXPECT_EQ(rd_reg2(z), 7);
  EXPECT_EQ(peer.reads(2), 0u);
}

TEST_F(TubeTest, ParameterBlocksStopAtTheFirstTimeOut) {
  peer.send(2, {1, 2, 3});
  uint8_t buf[8] = {};
  int got = -1;
  // Five bytes are asked for and three come, so the count must be set on failure as well.
  EXPECT_EQ(rd_parms_reg2(z, buf, 5, &got), kTubeTimeout);
  EXPECT_EQ(got, 3);
  EXPECT_EQ(buf[2], 3);
  peer.send(2, {9, 8});
  EXPECT_EQ(rd_parms_reg2(z, buf, 2, &got), 0);
  EXPECT_EQ(got, 2);
  const uint8_t out[] = {5, 6, 7};
  EXPECT_EQ(wr_parms_reg2(z, out, 3), 0);
  EXPECT_EQ(peer.written(2), (V{5, 6, 7}));
  peer.stall(2);
  EXPECT_EQ(wr_parms_reg2(z, out, 3), kTubeTimeout);
  EXPECT_EQ(peer.written(2).size(), 3u);
}

TEST_F(TubeTest, StringsEndAtAnyTerminatorAndLongOnesAreCut) {
  struct Case {
    std::string_view bytes;
    int size;
    int result;
    std::string text;
    size_t left;  // bytes not read afterwards
  };
  // The size includes the closing NUL, so 4 leaves room for three characters. ABCD with size 4
  // keeps ABC, yet the D and the terminator are still consumed and only X is left. Once a string
  // is too long, that result wins even if the line then falls silent; a short string cut off by
  // silence gives the time-out and keeps its text.
  const Case cases[] = {
      {"PCMEM:\r", 20, 0, "PCMEM:", 0},
      {"ABC\rX", 4, 0, "ABC", 1},
      {"ABCD\rX", 4, kStringTooLong, "ABC", 1},
      {"AB\nX", 8, 0, "AB", 1},
      {std::string_view("A\0X", 3), 8, 0, "A", 1},
      {"ABCDEFGH", 4, kStringTooLong, "ABC", 0},  // then silence
      {"AB", 8, kTubeTimeout, "AB", 0},
  };
  for (const Case& c : cases) {
    peer.send(2, bytes(c.bytes));
    char buf[32];
    EXPECT_EQ(rdstr_reg2(z, buf, c.size), c.result) << c.bytes;
    EXPECT_EQ(std::string(buf), c.text) << c.bytes;
    // What is left sits in the register or the queue behind it.
    size_t left = 0;
    while (rd_reg2(z) >= 0) ++left;
    // The loop above ended on a time-out, so register 2 is empty before the next case queues its
    // bytes.
    EXPECT_EQ(left, c.left) << c.bytes;
  }
}

TEST_F(TubeTest, WrittenStringsEndWithANul) {
  EXPECT_EQ(wrstr_reg2(z, ""), 0);
  EXPECT_EQ(peer.written(2), V{0});
  EXPECT_EQ(wrstr_reg2(z, "ok"), 0);
  // The leading 0 is the empty string's NUL from the call before.
  EXPECT_EQ(peer.written(2), (V{0, 'o', 'k', 0}));
  peer.stall(2);
  EXPECT_EQ(wrstr_reg2(z, "ok"), kTubeTimeout);
}

TEST_F(TubeTest, QuadBytesInEitherOrder) {
  uint8_t buf[6] = {};
  // The step gives the direction of rising significance: with -1 the top byte 12h lands at offset
  // 1 and 78h at offset 4. Bytes 0 and 5 stay 0 to show that nothing outside the four is touched.
  qbyte(buf, 1, -1, 0x12345678);
  EXPECT_EQ(V(buf, buf + 6), (V{0, 0x12, 0x34, 0x56, 0x78, 0}));
  uint32_t v = 0;
  get_qbyte(buf, 1, -1, &v);
  EXPECT_EQ(v, 0x12345678u);
  get_qbyte(buf, 1, +1, &v);
  EXPECT_EQ(v, 0x78563412u);
  qbyte(buf, 1, +1, 0x12345678);
  EXPECT_EQ(V(buf, buf + 6), (V{0, 0x78, 0x56, 0x34, 0x12, 0}));
}

TEST_F(TubeTest, TransfersAreFramedOnRegisterFour) {
  EXPECT_EQ(init_reg3_transfer(z, 0x00012345), 0);
  EXPECT_EQ(peer.controls(), V{0x88});
  EXPECT_EQ(peer.written(4), (V{1, 0, 0x00, 0x01, 0x23, 0x45, 0}));
  // Seven header bytes plus the closing 5 and 0 make the nine counted next, so the release is sent
  // even though a failure is passed in.
  EXPECT_EQ(term_reg3_transfer(z, -200), -200);  // a failure met on the way survives
  EXPECT_EQ(peer.written(4).size(), 9u);
  EXPECT_EQ(peer.written(4)[7], 5);

  peer.clear_log();
  // Clearing the log is not relied on to reset read counts, so the two discarded bytes are
  // measured as a difference.
  const uint64_t data_reads = peer.reads(5);
  EXPECT_EQ(init_reg3_receive(z, 0x8000), 0);
  EXPECT_EQ(peer.controls(), (V{0x18, 0x88}));
  EXPECT_EQ(peer.written(4), (V{0, 0, 0, 0, 0x80, 0, 0}));
  EXPECT_EQ(peer.reads(5), data_reads + 2);  // the two stale bytes
  EXPECT_EQ(rc5_send(z, 0), 0);

  peer.clear_log();
  EXPECT_EQ(rc5_send(z, kTubeTimeout), kTubeTimeout);
  EXPECT_TRUE(peer.log().empty());  // nothing after a time-out
  peer.stall(4);
  EXPECT_EQ(rc5_send(z, 0), kTubeTimeout);
  EXPECT_EQ(init_reg3_transfer(z, 1), kTubeTimeout);
}

TEST_F(TubeTest, BlocksMoveThroughRegisterThreeWithTheStatusBitsSwapped) {
  z.pc.write_string(0x600, "block");
  ASSERT_EQ(init_reg3_transfer(z, 0x1000), 0);
  wrablk(z, z.tube.reg3_status, ds, 0x600, 5);
  rc5_send(z, 0);
  EXPECT_EQ(peer.written(3), bytes("block"));

  // The receive header discards two reads of register 3, so the data is queued only after it;
  // bytes waiting earlier could be lost.
  ASSERT_EQ(init_reg3_receive(z, 0x2000), 0);
  peer.send(3, "ABC");  // the card starts once the header is in
  rdablk(z, z.tube.reg3_status, ds, 0x700, 3);
  rc5_send(z, 0);
  EXPECT_EQ(z.pc.read_string(0x700, 3), "ABC");
}

}  // namespace
}  // namespace resident
