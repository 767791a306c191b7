// The card runs in lockstep with the PC but only looks again when the PC has given it a reason:
// whatever the PC does on the ports must reach a card that waits, and nothing may be lost or
// reordered while it waits. All of it holds with the card's shortcuts on and off.
#include "card/os/os_fixture.h"

namespace card::test {
namespace {

constexpr uint32_t kText = 0xA000;
constexpr uint32_t kBlock = 0x20000;

class CardLockstep : public CardOs, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    card.os().set_shortcuts(GetParam());
    CardOs::SetUp();
  }
  // A program that prints the text at kText with OS_Write0, then 'Z', then exits.
  void print_text(const std::string& text) {
    poke(kText, text);
    run({mov(0, kText), swi(0x02), mov(0, 'Z'), swi(0x00), swi(0x11)});
  }
};

std::string long_text() {
  std::string t;
  for (int i = 0; i < 1000; ++i) t += char('a' + i % 26);
  return t;
}

TEST_P(CardLockstep, TextLongerThanRegister1ArrivesWholeWithTheRegisterNeverRunningDry) {
  const std::string text = long_text();
  print_text(text);
  std::string got;
  int dry = 0;
  while (got.size() < text.size() + 1 && dry < 100000) {
    if (host.status(1) & 0x80)
      got += char(host.in(1));
    else
      ++dry;
  }
  EXPECT_EQ(got, text + "Z");
  EXPECT_EQ(dry, 0);  // the card refilled register 1 before the PC could find it empty
  ASSERT_EQ(host.next_request(), 0x18);
}

// A card waiting for room to print must still see the PC raise an error on register 4.
TEST_P(CardLockstep, AnErrorReachesACardWaitingForRoomInRegister1) {
  print_text(long_text());
  for (int i = 0; i < 3; ++i) ASSERT_GE(host.read(1), 0);
  host.error(0x11, "Escape");
  expect_exit(1);
  ASSERT_EQ(host.next_request(), 0x00) << host.output;
  EXPECT_NE(host.output.find("Escape\n\r*"), std::string::npos) << host.output;
  EXPECT_EQ(host.output.find('Z'), std::string::npos);  // the program did not go on
}

// The NMI that paces a block fires on the PC's access itself: each byte the PC writes is in
// memory at once, and each byte it reads is followed at once by the next.
TEST_P(CardLockstep, EachBlockByteMovesOnThePcsOwnAccess) {
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
  command("LOAD", [&] {
    host.out(0, 0x88);
    host.header(1, kBlock);
    for (size_t i = 0; i < data.size(); ++i) {
      ASSERT_TRUE(host.status(3) & 0x80) << "byte " << i;
      host.out(5, data[i]);
      ASSERT_EQ(peek(kBlock + uint32_t(i), 1)[0], data[i]) << "byte " << i;
    }
    host.write(4, 5);
    host.write(4, 0);
    host.out(0, 0x18);
    host.header(0, kBlock);
    host.in(5);
    host.in(5);
    host.out(0, 0x88);
    for (size_t i = 0; i < data.size(); ++i) {
      ASSERT_TRUE(host.status(3) & 0x40) << "byte " << i;
      ASSERT_EQ(host.in(5), data[i]) << "byte " << i;
    }
    host.write(4, 5);
    host.write(4, 0);
    reply({0x00});
  });
  expect_exit();  // the star command's line has ended
  ASSERT_EQ(host.next_request(), 0x00);
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, CardLockstep, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace card::test
