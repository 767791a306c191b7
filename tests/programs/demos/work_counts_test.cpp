// What a fixed piece of work costs in the PC's own terms: the resident loading a program into
// the card and its text reaching the screen, then KOVAP's block sent and its reply saved back.
// Every port access, software interrupt and register exchange the resident's code makes is
// counted, with the card's shortcuts on and off; making the machine faster must leave every
// count as it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "programs/support/card_pc_fixture.h"

namespace programs::testing {
namespace {

class WorkCounts : public CardPcFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(WorkCounts, ALoadAndTextAndABlockEachWayCostTheSameAccessesAsEver) {
  card().os().set_shortcuts(GetParam());
  load_zembrin();
  // HELLO echoes its command line: a run of text longer than register 1 holds. Each reset
  // costs the card's report of its memory top (five bytes on register 2).
  const std::string words = "the quick brown fox jumps over the lazy dog, again and again";
  ASSERT_NE(run(arm::arm_program(), "-X HELLO " + words).out.find(words), std::string::npos);
  ASSERT_EQ(run(demos::kovap_program(), "abc def").status, 0);

  std::map<std::string, uint64_t> got;
  for (int offset = 0; offset < 8; ++offset) {
    got["in " + std::to_string(offset)] = ports().reads[size_t(offset)];
    got["out " + std::to_string(offset)] = ports().writes[size_t(offset)];
  }
  const auto& ints = machine().interrupt_counts();
  for (int n = 0; n < 256; ++n)
    if (ints[size_t(n)] != 0) {
      char name[8];
      std::snprintf(name, sizeof name, "int %02Xh", n);
      got[name] = ints[size_t(n)];
    }
  const card::tube::Registers& regs = card().registers();
  for (int reg = 1; reg <= 4; ++reg) {
    got["card reads r" + std::to_string(reg)] = regs.copro_moves(regs.kReads, reg);
    got["card writes r" + std::to_string(reg)] = regs.copro_moves(regs.kWrites, reg);
  }
  const std::map<std::string, uint64_t> expected = {
      {"card reads r1", 0},
      {"card reads r2", 210},
      {"card reads r3", 8006},  // HELLO.AXE as this build makes it, among them
      {"card reads r4", 50},
      {"card writes r1", 261},
      {"card writes r2", 238},
      {"card writes r3", 28},
      {"card writes r4", 0},
      {"in 0", 210411},
      {"in 1", 259},
      {"in 2", 458},
      {"in 3", 237},
      {"in 4", 8033},
      {"in 5", 29},
      {"in 6", 50},
      {"in 7", 0},
      {"int 10h", 920},
      {"int 14h", 1},
      {"int 16h", 147},
      {"int 21h", 277},
      {"int 64h", 6},
      {"out 0", 85},
      {"out 1", 0},
      {"out 2", 0},
      {"out 3", 211},
      {"out 4", 0},
      {"out 5", 8006},
      {"out 6", 0},
      {"out 7", 50},
  };
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(CardShortcuts, WorkCounts, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace programs::testing
