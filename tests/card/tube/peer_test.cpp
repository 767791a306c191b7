// The scripted peer: what the PC sees of it, and what it records.
#include "card/scripted/peer.h"

#include <gtest/gtest.h>

namespace card::scripted {
namespace {

constexpr uint16_t kBase = 0x300;

TEST(ScriptedPeer, QueuedBytesEnterAsRoomAllowsAndWritesAreLoggedInOrder) {
  Peer peer;
  peer.send(2, {0x14, 0x00});
  EXPECT_TRUE(peer.in(kBase + 2) & 0x80);
  uint8_t ahead[4] = {};
  ASSERT_EQ(peer.ahead(2, ahead, 4), 2u);  // the one in the register, then the queue
  EXPECT_EQ(ahead[0], 0x14);
  EXPECT_EQ(ahead[1], 0x00);
  EXPECT_EQ(peer.in(kBase + 3), 0x14);
  EXPECT_EQ(peer.pending(2), 1u);  // enters at the PC's next access
  EXPECT_EQ(peer.ahead(2, ahead, 4), 1u);
  EXPECT_EQ(peer.in(kBase + 3), 0x00);
  EXPECT_EQ(peer.ahead(2, ahead, 4), 0u);
  peer.out(kBase + 0, 0x86);
  peer.out(kBase + 3, 0x01);
  peer.out(kBase + 7, 0x80);
  peer.out(kBase + 2, 0x55);  // not a control register: not logged
  EXPECT_EQ(peer.log(), (std::vector<Write>{{0, 0x86}, {2, 0x01}, {4, 0x80}}));
  EXPECT_EQ(peer.written(2), std::vector<uint8_t>{0x01});
  EXPECT_EQ(peer.controls(), std::vector<uint8_t>{0x86});
  EXPECT_TRUE(peer.in(kBase + 2) & 0x40);  // the coprocessor side took the byte
}

TEST(ScriptedPeer, AReactionSendsTheBannerAfterTheResetPulse) {
  Peer peer;
  peer.on_write(0, [&](uint8_t v) {
    if (v == 0x20) peer.send(1, "ARM", true);
  });
  for (uint8_t v : {0xA0, 0x20}) peer.out(kBase, v);
  std::string banner;
  while (peer.in(kBase)&0x80) banner += char(peer.in(kBase + 1));
  EXPECT_EQ(banner, std::string("ARM\0", 4));
}

TEST(ScriptedPeer, WithoutPresenceEveryPortReadsFFAndFlagsDoNotReadBack) {
  Peer peer;
  peer.set_present(false);
  peer.out(kBase, 0x80);
  EXPECT_EQ(peer.in(kBase), 0xFF);
  EXPECT_EQ(peer.in(kBase + 5), 0xFF);
  EXPECT_EQ(peer.reads(0), 1u);
  EXPECT_EQ(peer.reads(5), 1u);
  EXPECT_EQ(peer.controls(), std::vector<uint8_t>{0x80});
}

TEST(ScriptedPeer, AStalledRegisterNeverShowsDataOrRoom) {
  Peer peer;
  peer.send(2, {1});
  peer.stall(2);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(peer.in(kBase + 2) & 0xC0, 0);
  peer.stall(2, false);
  EXPECT_EQ(peer.in(kBase + 2) & 0xC0, 0xC0);
}

TEST(ScriptedPeer, Register3PacesBlocksAndMovesOnlyUnderM) {
  Peer peer;
  peer.send(3, {0xAA, 0xBB});
  peer.out(kBase, 0x18);
  for (uint8_t b : {0, 0, 0, 0, 0x80, 0, 0}) peer.out(kBase + 7, b);  // type 0 to 8000h
  EXPECT_EQ(peer.in(kBase + 4) & 0xC0, 0);                            // M clear: nothing moves yet
  peer.in(kBase + 5);
  peer.in(kBase + 5);
  peer.out(kBase, 0x88);
  ASSERT_TRUE(peer.in(kBase + 4) & 0x40);  // rdablk's bit
  EXPECT_EQ(peer.in(kBase + 5), 0xAA);
  ASSERT_TRUE(peer.in(kBase + 4) & 0x40);
  EXPECT_EQ(peer.in(kBase + 5), 0xBB);
  for (uint8_t b : {5, 0}) peer.out(kBase + 7, b);
  for (uint8_t b : {1, 0, 0, 0, 0x80, 0, 0}) peer.out(kBase + 7, b);
  EXPECT_TRUE(peer.in(kBase + 4) & 0x80);  // wrablk's bit: room
  peer.out(kBase + 5, 0x42);
  EXPECT_EQ(peer.written(3), std::vector<uint8_t>{0x42});
}

}  // namespace
}  // namespace card::scripted
