#include "resident/tube/registers.h"

#include "resident/support/resident_fixture.h"
#include "resident/support/tube_double.h"
#include "resident/tube/framing.h"
#include "resident/tube/parameters.h"

namespace resident {
namespace {

struct TubeTest : testing::ResidentFixture {
  testing::TubeDouble card{kDefaultPortBase};
  void SetUp() override { pc.machine().ports().map(kDefaultPortBase, 8, &card); }
  void send(int reg, std::string_view bytes) {
    for (char c : bytes) card.from_copro[reg].push_back(static_cast<uint8_t>(c));
  }
};

TEST_F(TubeTest, SingleBytesMoveOnEachRegister) {
  for (int reg = 0; reg < 4; ++reg)
    card.from_copro[reg].push_back(static_cast<uint8_t>(0xA0 + reg));
  EXPECT_EQ(rd_reg1(z), 0xA0);
  EXPECT_EQ(rd_reg2(z), 0xA1);
  EXPECT_EQ(rd_reg3(z), 0xA2);
  EXPECT_EQ(rd_reg4(z), 0xA3);
  EXPECT_EQ(wr_reg1(z, 0x1C0), 0);  // the low byte goes out
  EXPECT_EQ(wr_reg2(z, 2), 0);
  EXPECT_EQ(wr_reg3(z, 3), 0);
  EXPECT_EQ(wr_reg4(z, 4), 0);
  EXPECT_EQ(card.to_copro[0], std::vector<uint8_t>{0xC0});
  EXPECT_EQ(card.to_copro[1], std::vector<uint8_t>{2});
  EXPECT_EQ(card.to_copro[2], std::vector<uint8_t>{3});
  EXPECT_EQ(card.to_copro[3], std::vector<uint8_t>{4});
}

TEST_F(TubeTest, ARegisterThatNeverBecomesReadyTimesOutAfter65535Polls) {
  EXPECT_EQ(rd_reg2(z), kTubeTimeout);
  EXPECT_EQ(card.status_reads[1], 65535u);
  card.room[3] = false;
  EXPECT_EQ(wr_reg4(z, 9), kTubeTimeout);
  EXPECT_EQ(card.status_reads[3], 65535u);
  EXPECT_TRUE(card.to_copro[3].empty());
}

TEST_F(TubeTest, PortsFollowTheBase) {
  testing::TubeDouble other{0x3A0};
  pc.machine().ports().map(0x3A0, 8, &other);
  z.tube = Tube{0x3A0, 0x3A1, 0x3A2, 0x3A3, 0x3A4, 0x3A5, 0x3A6, 0x3A7};
  other.from_copro[1].push_back(7);
  EXPECT_EQ(rd_reg2(z), 7);
  EXPECT_EQ(card.status_reads[1], 0u);
}

TEST_F(TubeTest, ParameterBlocksStopAtTheFirstTimeOut) {
  send(1, "\x01\x02\x03");
  uint8_t buf[8] = {};
  int got = -1;
  EXPECT_EQ(rd_parms_reg2(z, buf, 5, &got), kTubeTimeout);
  EXPECT_EQ(got, 3);
  EXPECT_EQ(buf[2], 3);
  send(1, "\x09\x08");
  EXPECT_EQ(rd_parms_reg2(z, buf, 2, &got), 0);
  EXPECT_EQ(got, 2);
  const uint8_t out[] = {5, 6, 7};
  EXPECT_EQ(wr_parms_reg2(z, out, 3), 0);
  EXPECT_EQ(card.to_copro[1], (std::vector<uint8_t>{5, 6, 7}));
  card.room[1] = false;
  EXPECT_EQ(wr_parms_reg2(z, out, 3), kTubeTimeout);
  EXPECT_EQ(card.to_copro[1].size(), 3u);
}

TEST_F(TubeTest, StringsEndAtAnyTerminatorAndLongOnesAreCut) {
  struct Case {
    std::string_view bytes;
    int size;
    int result;
    std::string text;
    size_t left;  // bytes still waiting afterwards
  };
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
    card.from_copro[1].clear();
    send(1, c.bytes);
    char buf[32];
    EXPECT_EQ(rdstr_reg2(z, buf, c.size), c.result) << c.bytes;
    EXPECT_EQ(std::string(buf), c.text) << c.bytes;
    EXPECT_EQ(card.from_copro[1].size(), c.left) << c.bytes;
  }
}

TEST_F(TubeTest, WrittenStringsEndWithANul) {
  EXPECT_EQ(wrstr_reg2(z, ""), 0);
  EXPECT_EQ(card.to_copro[1], std::vector<uint8_t>{0});
  EXPECT_EQ(wrstr_reg2(z, "ok"), 0);
  EXPECT_EQ(card.to_copro[1], (std::vector<uint8_t>{0, 'o', 'k', 0}));
  card.room[1] = false;
  EXPECT_EQ(wrstr_reg2(z, "ok"), kTubeTimeout);
}

TEST_F(TubeTest, QuadBytesInEitherOrder) {
  uint8_t buf[6] = {};
  qbyte(buf, 1, -1, 0x12345678);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6),
            (std::vector<uint8_t>{0, 0x12, 0x34, 0x56, 0x78, 0}));
  uint32_t v = 0;
  get_qbyte(buf, 1, -1, &v);
  EXPECT_EQ(v, 0x12345678u);
  get_qbyte(buf, 1, +1, &v);
  EXPECT_EQ(v, 0x78563412u);
  qbyte(buf, 1, +1, 0x12345678);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6),
            (std::vector<uint8_t>{0, 0x78, 0x56, 0x34, 0x12, 0}));
}

TEST_F(TubeTest, TransfersAreFramedOnRegisterFour) {
  EXPECT_EQ(init_reg3_transfer(z, 0x00012345), 0);
  EXPECT_EQ(card.control, std::vector<uint8_t>{0x88});
  EXPECT_EQ(card.to_copro[3], (std::vector<uint8_t>{1, 0, 0x00, 0x01, 0x23, 0x45, 0}));
  EXPECT_EQ(term_reg3_transfer(z, -200), -200);  // a failure met on the way survives
  EXPECT_EQ(card.to_copro[3].size(), 9u);
  EXPECT_EQ(card.to_copro[3][7], 5);

  card.to_copro[3].clear();
  card.control.clear();
  send(2, "xy");
  EXPECT_EQ(init_reg3_receive(z, 0x8000), 0);
  EXPECT_EQ(card.control, (std::vector<uint8_t>{0x18, 0x88}));
  EXPECT_EQ(card.to_copro[3], (std::vector<uint8_t>{0, 0, 0, 0, 0x80, 0, 0}));
  EXPECT_TRUE(card.from_copro[2].empty());  // both stale bytes read

  card.to_copro[3].clear();
  EXPECT_EQ(rc5_send(z, kTubeTimeout), kTubeTimeout);
  EXPECT_TRUE(card.to_copro[3].empty());  // nothing after a time-out
  card.room[3] = false;
  EXPECT_EQ(rc5_send(z, 0), kTubeTimeout);
  EXPECT_EQ(init_reg3_transfer(z, 1), kTubeTimeout);
}

TEST_F(TubeTest, BlocksMoveThroughRegisterThreeWithTheStatusBitsSwapped) {
  const uint16_t seg = ds;
  z.pc.write_string(0x600, "block");
  // Writes wait for bit 7: with only room shown nothing moves, so show data waiting too.
  card.from_copro[2].push_back(0);
  wrablk(z, z.tube.reg3_status, seg, 0x600, 5);
  EXPECT_EQ(card.to_copro[2], (std::vector<uint8_t>{'b', 'l', 'o', 'c', 'k'}));
  card.from_copro[2].clear();
  send(2, "ABC");
  rdablk(z, z.tube.reg3_status, seg, 0x700, 3);
  EXPECT_EQ(z.pc.read_string(0x700, 3), "ABC");
}

}  // namespace
}  // namespace resident
