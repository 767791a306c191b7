// The card held by a debugger: the OS goes on serving the PC, whose polls find nothing new,
// while the ARM runs nothing; a step over a SWI ends once the OS call has been served whole;
// a fault shown to the debugger first reaches the PC as ever once the card is let go.
#include "card/os/os_fixture.h"

namespace card::test {
namespace {

using cpu::Halt;

class CardHeld : public CardOs {
 protected:
  cpu::Debug& debug() { return card.cpu().debug(); }
  void let_go(bool step = false) { debug().resume(card.cpu().reg(15), step); }
  // Runs the program with the card held at its start, and nothing of it seen yet.
  void run_held(const std::vector<uint32_t>& code) {
    debug().set_hold_at_start(true);
    run(code);
    host.collect(20000);
    host.output.clear();
    ASSERT_EQ(debug().halt_reason(), Halt::Start);
    ASSERT_EQ(card.cpu().reg(15), kLoad);
    debug().set_hold_at_start(false);
  }
};

TEST_F(CardHeld, AProgramStartWaitsForTheDebuggerWhileThePcPollsOn) {
  run_held({mov(0, 'A'), swi(0x00), swi(0x11)});
  host.collect(20000);
  EXPECT_EQ(host.output, "");
  EXPECT_EQ(debug().halt_reason(), Halt::Start);
  let_go();
  EXPECT_EQ(host.next_request(), 0x18);  // its exit, after its output
  EXPECT_EQ(host.output.substr(0, 1), "A") << host.output;
}

TEST_F(CardHeld, SteppingOverASwiRunsTheOsCallWhole) {
  run_held({mov(0, 0x87), mov(1, 5), mov(2, 6), swi(0x06), mov(3, 1), swi(0x11)});
  for (uint32_t at = kLoad + 4; at <= kLoad + 12; at += 4) {
    let_go(true);
    host.collect(10);
    EXPECT_EQ(debug().halt_reason(), Halt::Step);
    EXPECT_EQ(card.cpu().reg(15), at);
  }
  let_go(true);
  expect_request({0x06, 0x05, 0x06, 0x87});
  host.collect(10);
  EXPECT_FALSE(debug().halted());  // the call is not over until the PC replies
  reply({0x80, 0x22, 0x11});
  host.collect(10);
  EXPECT_EQ(debug().halt_reason(), Halt::Step);
  EXPECT_EQ(card.cpu().reg(15), kLoad + 16);
  EXPECT_EQ(card.cpu().reg(1), 0x11u);
  EXPECT_EQ(card.cpu().reg(3), 0u);
}

TEST_F(CardHeld, AFaultStopsForTheDebuggerBeforeThePcHearsOfIt) {
  debug().set_attached(true);
  run({mov(0, 0), kUndefined});
  host.output.clear();
  host.collect(20000);
  EXPECT_EQ(debug().halt_reason(), Halt::Undefined);
  EXPECT_EQ(card.cpu().reg(15), kLoad + 4);
  EXPECT_EQ(host.output, "");
  let_go();
  host.collect(20000);
  EXPECT_NE(host.output.find("Undefined instruction at &00008004"), std::string::npos)
      << host.output;
}

}  // namespace
}  // namespace card::test
