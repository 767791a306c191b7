// The card plugged into a PC serves its ports through the machine's port window: while its OS
// sleeps, status reads and a streaming block's bytes never reach the card, yet every byte lands
// where the card would put it and is counted as the card would count it.
#include <memory>

#include "card/os/os_fixture.h"
#include "card/plug.h"
#include "pc/machine.h"

namespace card::test {
namespace {

constexpr uint32_t kBlock = 0x20000;
constexpr uint32_t kNop = 0xE1A00000u;  // MOV R0, R0

// The PC's side of its ports: each access through the machine, as the PC's software makes it.
class MachinePorts : public pc::PortDevice {
 public:
  explicit MachinePorts(pc::Machine& m) : m_(m) {}
  uint8_t in(uint16_t port) override { return m_.in(port); }
  void out(uint16_t port, uint8_t value) override { m_.out(port, value); }

 private:
  pc::Machine& m_;
};

class CardWindow : public CardOs {
 protected:
  void SetUp() override {
    host.reach_through(bus);
    CardOs::SetUp();
  }
  // From now on, counts the accesses to a data port (register 3's unless told) that reach
  // the card.
  void count_data_calls(uint16_t offset = 5) {
    data_offset = offset;
    pc::PortWindow& w = *card.window();
    w.device = this;
    w.in = [](void* self, uint16_t port) {
      auto& t = *static_cast<CardWindow*>(self);
      t.data_calls += (port & 7) == t.data_offset;
      return t.card.in(port);
    };
    w.out = [](void* self, uint16_t port, uint8_t v) {
      auto& t = *static_cast<CardWindow*>(self);
      t.data_calls += (port & 7) == t.data_offset;
      t.card.out(port, v);
    };
  }
  uint64_t r3_moves(int direction) { return card.registers().copro_moves(direction, 3); }
  // Loads the code at `address` and starts it there.
  void run_at(uint32_t address, const std::vector<uint32_t>& code) {
    command("PROG", [&] {
      host.load(address, bytes(code));
      host.start(address);
      reply({0x80});
    });
    expect_exit();
  }

  pc::Machine machine{std::make_unique<pc::VirtualClock>()};
  pc::PortMapping plugged = plug(card, machine, 0x300);
  MachinePorts bus{machine};
  int data_calls = 0;
  uint16_t data_offset = 5;
};

TEST_F(CardWindow, BlockBytesEachWayLandAndCountAsTheCardsOwnWithoutReachingIt) {
  std::vector<uint8_t> data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + (i >> 8));
  count_data_calls();
  const uint64_t taken = r3_moves(tube::Registers::kReads);
  const uint64_t given = r3_moves(tube::Registers::kWrites);
  command("LOAD", [&] {
    host.load(kBlock, data);
    EXPECT_EQ(peek(kBlock, data.size()), data);
    EXPECT_EQ(r3_moves(tube::Registers::kReads) - taken, data.size());
    // The save's first two reads empty register 3 before the block starts.
    EXPECT_EQ(host.save(kBlock, data.size()), data);
    reply({0x00});
  });
  expect_exit();
  EXPECT_EQ(r3_moves(tube::Registers::kWrites) - given, data.size() + 1);
  EXPECT_LT(data_calls, 8);  // those two, and the odd byte while the window was shut
  ASSERT_EQ(host.next_request(), 0x00);
}

// Text longer than register 1 holds, read by the PC through the window: every byte arrives in
// order across the register's refills, nothing more arrives once it is drained, and of a
// register's bytes only the read that empties it reaches the card while the OS waits for room.
TEST_F(CardWindow, TextOnRegisterOneArrivesWholeWithOneCallAFill) {
  constexpr uint32_t kText = 0x10000;
  std::string text;
  for (int i = 0; i < 500; ++i) text += char('!' + (i * 7 + i / 13) % 90);
  poke(kText, text + '\0');
  count_data_calls(1);
  run_at(kLoad, {mov(0, kText), swi(0x02), swi(0x11)});
  EXPECT_NE(host.output.find(text + "*"), std::string::npos) << host.output;  // then the prompt
  EXPECT_EQ(card.registers().r1_waiting(), 0u);
  // One a fill, the read that empties it; besides, the whole of the command's echo before the
  // program starts and of the last fill, which the PC reads after the program has ended.
  const int depth = tube::Registers::kR1Depth;
  const int fills = (int(text.size()) + depth - 1) / depth;
  const int echo = int(std::string("*PROG\n\r").size());
  EXPECT_LE(data_calls, fills + depth + echo) << "reads of register 1's data that reached the card";
}

// A load over code that has run must run the new code: the window stops short of the first line
// that ran, and the card's own store drops what was decoded or translated from it.
TEST_F(CardWindow, ALoadOverCodeThatRanRunsTheNewCode) {
  run_at(kLoad, {mov(0, 'A'), swi(0x00), swi(0x11)});
  std::vector<uint32_t> code(64, kNop);  // four lines that never ran, then the old code's place
  for (uint32_t w : {mov(0, 'B'), swi(0x00), swi(0x11)}) code.push_back(w);
  run_at(kLoad - 256, code);
  EXPECT_NE(host.output.find('A'), std::string::npos) << host.output;
  EXPECT_NE(host.output.find('B'), std::string::npos) << host.output;
  EXPECT_EQ(host.output.find('A'), host.output.rfind('A')) << host.output;
}

}  // namespace
}  // namespace card::test
