#include <gtest/gtest.h>

#include "resident/filing/filing_calls.h"
#include "resident/support/resident_fixture.h"
#include "resident/support/tube_double.h"
#include "resident/tube/framing.h"
#include "resident/tube/registers.h"

namespace resident {
namespace {

struct FilingWireTest : testing::ResidentFixture {
  // Declared before the mapping that refers to it, so it is built first and destroyed last.
  testing::TubeDouble card{kDefaultPortBase};
  pc::PortMapping plugged{pc.machine().ports(), kDefaultPortBase, 8, card};
  void send2(std::string_view bytes) {
    // The double's arrays count from 0, so index 1 is register 2.
    for (char c : bytes) card.from_copro[1].push_back(static_cast<uint8_t>(c));
  }
  const std::vector<uint8_t>& reply() const { return card.to_copro[1]; }
};

TEST_F(FilingWireTest, OsfindWithAnUnknownReasonReadsTheNameAndAnswersNoHandle) {
  send2("DATA\r");
  EXPECT_EQ(r2_find(z, 0x20), -454);
  EXPECT_EQ(reply(), std::vector<uint8_t>{0});
  // The name must be consumed although the reason is unknown, or its bytes would be taken for the
  // next request.
  EXPECT_TRUE(card.from_copro[1].empty());
}

TEST_F(FilingWireTest, OsfindThatTimesOutOrCannotCloseSendsNothing) {
  EXPECT_EQ(r2_find(z, 0x40), kTubeTimeout);  // no name arrives
  send2("\x05");
  EXPECT_EQ(r2_find(z, 0), -121);  // handle 5 is not open
  // Replies accumulate in the double, so this covers both calls above.
  EXPECT_TRUE(reply().empty());
  send2(std::string(200, 'A') + "\r");
  EXPECT_EQ(r2_find(z, 0x40), -527);  // longer than the name buffer
  EXPECT_TRUE(reply().empty());
}

TEST_F(FilingWireTest, OsargsAnswersTheReasonAndTheArgumentEvenOnFailure) {
  struct Case {
    uint8_t handle, a;
    int rc;
    // A, then the argument, most significant byte first. A comes back as sent, except that reason
    // 0 on handle 0 turns it into 8.
    std::vector<uint8_t> reply;
  };
  const Case cases[] = {
      {0, 0, 0, {8, 0x12, 0x34, 0x56, 0x78}},  // the filing system's number
      {0, 1, -451, {1, 0x12, 0x34, 0x56, 0x78}}, {0, 2, -126, {2, 0x12, 0x34, 0x56, 0x78}},
      {3, 0, -151, {0, 0x12, 0x34, 0x56, 0x78}}, {0, 7, -451, {7, 0x12, 0x34, 0x56, 0x78}},
  };
  for (const Case& c : cases) {
    card.to_copro[1].clear();
    // The order on the wire is handle, four argument bytes, then the reason.
    const uint8_t parms[6] = {c.handle, 0x12, 0x34, 0x56, 0x78, c.a};
    EXPECT_EQ(r2_args(z, parms), c.rc) << int(c.a);
    EXPECT_EQ(reply(), c.reply) << int(c.a);
  }
}

TEST_F(FilingWireTest, MonitoringGoesToTheDebugStream) {
  z.core.r2_monitor_debug_flag = 1;
  const uint8_t parms[6] = {0, 0, 0, 0, 9, 0};
  EXPECT_EQ(r2_args(z, parms), 0);
  EXPECT_EQ(console->out,
            "r2_args:\tentered (function, handle, parameter) = (0, 0, 0x9)\n"
            "r2_args:\treturned (A, parameter) = (8, 0x9)\n");
}

TEST(FilingNameTest, NamesAreCutAtTheFirstBlankOrControlOrTopBitByte) {
  for (const auto& [in, out] : {std::pair{"DATA 1", "DATA"},
                                {"A\tB", "A"},
                                {"A\x7F", "A"},
                                {"AB\xC1", "AB"},
                                {"PLAIN", "PLAIN"}}) {
    // The name is cut in place, so the literal is copied to a writable buffer first.
    char name[16];
    snprintf(name, sizeof name, "%s", in);
    cut_filing_name(name);
    EXPECT_STREQ(name, out);
  }
}

}  // namespace
}  // namespace resident
