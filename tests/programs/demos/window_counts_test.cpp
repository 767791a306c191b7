// The card served through the machine's port window moves what it moves through the port table:
// the same fixed piece of work (a program loaded into the card and its text on the screen, then
// KOVAP's block sent and its reply saved back) leaves the card's registers, the PC's interrupts
// and the output exactly as a card whose every access reaches it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "programs/support/card_pc_fixture.h"

namespace programs::testing {
namespace {

// One whole machine running the work, its card behind the counter or in the window.
class WholeRun : public CardPcFixture {
 public:
  explicit WholeRun(bool through_window) {
    if (through_window) plug_card_through_window();
  }
  void TestBody() override {}
  using CardPcFixture::machine;
  using CardPcFixture::ports;

  std::map<std::string, std::string> work() {
    load_zembrin();
    const std::string words = "the quick brown fox jumps over the lazy dog, again and again";
    std::map<std::string, std::string> got;
    got["hello"] = run(arm::arm_program(), "-X HELLO " + words).out;
    const Outcome kovap = run(demos::kovap_program(), "abc def");
    got["kovap"] = std::to_string(kovap.status) + " " + kovap.out;
    const card::tube::Registers& regs = card().registers();
    for (int reg = 1; reg <= 4; ++reg) {
      got["card reads r" + std::to_string(reg)] =
          std::to_string(regs.copro_moves(regs.kReads, reg));
      got["card writes r" + std::to_string(reg)] =
          std::to_string(regs.copro_moves(regs.kWrites, reg));
    }
    const auto& ints = machine().interrupt_counts();
    for (int n = 0; n < 256; ++n)
      if (ints[size_t(n)] != 0) got["int " + std::to_string(n)] = std::to_string(ints[size_t(n)]);
    return got;
  }
};

TEST(CardWindowWork, TheWindowMovesWhatThePortTableMoves) {
  WholeRun table(false), window(true);
  const std::map<std::string, std::string> through_table = table.work();
  EXPECT_NE(through_table.at("hello").find("lazy dog"), std::string::npos);
  EXPECT_EQ(window.work(), through_table);
  EXPECT_EQ(window.machine().ports().window_base(), vantrel::CardConfig{}.base);
  EXPECT_EQ(window.ports().reads[4], 0u);  // none of its accesses went through the counter
}

}  // namespace
}  // namespace programs::testing
