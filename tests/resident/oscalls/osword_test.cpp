#include "resident/oscalls/osword.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "resident/layout.h"
#include "resident/oscalls/oscalls_fixture.h"
#include "resident/oscalls/r2_parser.h"

namespace resident {
namespace {

struct OswordTest : testing::OsCallsFixture {
  void SetUp() override {
    OsCallsFixture::SetUp();
    z.core.using_stdio = 1;
  }
  // One WORDNO request: A, n, the n bytes as they travel, r; the r reply bytes come back.
  std::vector<uint8_t> word(int a, const std::vector<uint8_t>& sent, int r) {
    peer.clear_log();
    peer.send(2, {static_cast<uint8_t>(a), static_cast<uint8_t>(sent.size())});
    peer.send(2, sent);
    peer.send(2, {static_cast<uint8_t>(r)});
    EXPECT_EQ(r2_parser(z, WORDNO), 0);
    EXPECT_EQ(peer.pending(2), 0u);
    return peer.written(2);
  }
  // A block as the coprocessor holds it (byte 0 first) from the reply as it travelled.
  static std::vector<uint8_t> block(std::vector<uint8_t> travelled) {
    return {travelled.rbegin(), travelled.rend()};
  }
};

TEST_F(OswordTest, UnservedCallsSendThePresetBack) {
  EXPECT_EQ(word(130, {'a', 'b', 'c'}, 3), (std::vector<uint8_t>{'c', 'b', 'a'}));
  EXPECT_EQ(word(200, {1, 2}, 4), (std::vector<uint8_t>{0, 0, 2, 1}));
  EXPECT_EQ(console->err, "Vantrel: OSWORD 200 not known\n");
}

TEST_F(OswordTest, SoundRingsTheBell) {
  EXPECT_EQ(word(7, {1, 2, 3, 4, 5, 6, 7, 8}, 2), (std::vector<uint8_t>{2, 1}));
  EXPECT_EQ(console->bells, 1);
}

TEST_F(OswordTest, ClockAndTimerTravelMostSignificantFirst) {
  z.devices.clock = {0x01, 0x02, 0x03, 0x04, 0x05};
  EXPECT_EQ(word(1, {}, 5), (std::vector<uint8_t>{5, 4, 3, 2, 1}));
  EXPECT_TRUE(word(4, {0xA, 0xB, 0xC, 0xD, 0xE}, 0).empty());
  EXPECT_EQ(z.devices.timer, (std::array<uint8_t, 5>{0xE, 0xD, 0xC, 0xB, 0xA}));
  EXPECT_EQ(word(3, {}, 5), (std::vector<uint8_t>{0xA, 0xB, 0xC, 0xD, 0xE}));
}

TEST_F(OswordTest, PcMemoryAndTheEscapeAddress) {
  pc.machine().mem().write8(0x1234, 0x0010, 0x5A);
  EXPECT_EQ(word(5, {0x12, 0x34, 0x00, 0x10}, 5),
            (std::vector<uint8_t>{0x5A, 0x10, 0x00, 0x34, 0x12}));
  EXPECT_EQ(word(5, {0, 0, 0, 0xFF}, 5)[0], 0x00);
  z.oscalls.esc_flag = 1;
  EXPECT_EQ(word(5, {0, 0, 0, 0xFF}, 5)[0], 0x80);

  word(6, {0x77, 0x00, 0x00, 0x00, 0xFF}, 0);  // no special address for writes
  EXPECT_EQ(pc.machine().mem().read8(0, 0xFF), 0x77);
}

// The C library's time zone, for one test.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneScope() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(OswordTest, DateAndTimeInBothForms) {
  ZoneScope zone("XST-5:30");  // local time 5 h 30 min ahead of UTC
  pc::Regs r = z.pc.regs();
  r.ax = 0x2B00;  // Sunday 16 September 2029
  r.cx = 2029;
  r.dx = 0x0910;
  z.pc.int86(0x21, r);
  r.ax = 0x2D00;  // 01:03:52
  r.cx = 0x0103;
  r.dx = 0x3400;
  z.pc.int86(0x21, r);
  const std::vector<uint8_t> text = block(word(14, {0}, 24));
  EXPECT_EQ(std::string(text.begin(), text.end()), "Sun,16 Sep 2029.01:03:52");
  // The fields in UTC: Saturday 15 September 2029, 19:33:52; the text stays local.
  const std::vector<uint8_t> fields = block(word(14, {1}, 24));
  EXPECT_EQ(std::vector<uint8_t>(fields.begin(), fields.begin() + 8),
            (std::vector<uint8_t>{129, 9, 15, 7, 19, 33, 52, 0}));
  EXPECT_EQ(console->err, "");

  word(14, {0, 0}, 24);
  EXPECT_EQ(console->err, "Vantrel: OSWORD 14 send amount not equal to 1 (2)\n");
}

TEST_F(OswordTest, PcInterruptsReturnTheirRegisters) {
  std::vector<uint8_t> blk(24, 0);
  blk[0] = blk[1] = 24;
  blk[2] = 0x21;
  blk[5] = 0x2A;  // AH: DOS get date
  const std::vector<uint8_t> out = block(word(128, {blk.rbegin(), blk.rend()}, 24));
  EXPECT_EQ(out[2], 0x21);
  EXPECT_EQ(out[4], 4);  // AL: Thursday
  EXPECT_EQ(out[8] | out[9] << 8, 2026);
  EXPECT_EQ(out[10] | out[11] << 8, 0x0101);
  EXPECT_EQ(console->err, "");
}

TEST_F(OswordTest, PcInterruptsCanUseTheScratchBlock) {
  const std::vector<uint8_t> where = block(word(129, {}, 10));
  const uint16_t off = static_cast<uint16_t>(where[2] | where[3] << 8);
  const uint16_t seg = static_cast<uint16_t>(where[4] | where[5] << 8);
  EXPECT_EQ(off, layout::kPcScratch);
  EXPECT_EQ(seg, z.pc.ds());
  EXPECT_EQ(std::vector<uint8_t>(where.begin() + 6, where.end()),
            (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00}));

  // DOS write to standard output from the scratch block.
  pc.machine().mem().write_string(seg, off, "hi");
  std::vector<uint8_t> blk(24, 0);
  blk[0] = blk[1] = 24;
  blk[2] = 0x21;
  blk[5] = 0x40;  // AH: write
  blk[6] = 1;     // BX: standard output
  blk[8] = 2;     // CX: two bytes
  blk[10] = static_cast<uint8_t>(off);
  blk[11] = static_cast<uint8_t>(off >> 8);
  blk[18] = static_cast<uint8_t>(seg);
  blk[19] = static_cast<uint8_t>(seg >> 8);
  const std::vector<uint8_t> out = block(word(128, {blk.rbegin(), blk.rend()}, 24));
  EXPECT_EQ(console->out, "hi");
  EXPECT_EQ(out[4], 2);             // AX: bytes written
  EXPECT_EQ(out[22] & 0x01, 0x00);  // carry clear
}

TEST_F(OswordTest, PortsAreReadAndWritten) {
  word(134, {0x00, 0x5E, 0x03, 0x01, 0x00, 0x00}, 0);  // 5Eh to port 301h
  EXPECT_EQ(peer.written(1), std::vector<uint8_t>{0x5E});
  const std::vector<uint8_t> read = block(word(133, {0x03, 0x02, 0, 0}, 6));
  EXPECT_EQ(read[2] | read[3] << 8, 0x302);
  EXPECT_EQ(read[4] & 0x40, 0x40);  // register 2 has room
  EXPECT_EQ(console->err, "");
}

TEST_F(OswordTest, BlocksTooLargeAreRefusedAndStillAnswered) {
  const std::vector<uint8_t> big(60, 0xAA);
  EXPECT_EQ(word(5, big, 3), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(word(1, {}, 200), std::vector<uint8_t>(200, 0));
  EXPECT_EQ(console->err,
            "Vantrel: OSWORD 5 refused: block too large (send 60, return 3)\n"
            "Vantrel: OSWORD 1 refused: block too large (send 0, return 200)\n");
  // The largest block that fits is served.
  const std::vector<uint8_t> fits(47, 1);
  EXPECT_EQ(word(130, fits, 48).size(), 48u);
}

}  // namespace
}  // namespace resident
