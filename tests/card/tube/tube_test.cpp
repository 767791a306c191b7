// The Tube registers as the PC and the coprocessor see them.
#include <gtest/gtest.h>

#include <vector>

#include "card/tube/frame.h"
#include "card/tube/registers.h"

namespace card::tube {
namespace {

TEST(TubeRegisters, StatusBitsShowDataForThePcAndRoomFromIt) {
  Registers r;
  // Empty: nothing waits for the PC, room everywhere; spare bits read as 1.
  EXPECT_EQ(r.pc_in(2), 0x7F);
  r.copro_write(2, 0x42);
  EXPECT_EQ(r.pc_in(2) & 0xC0, 0xC0);
  EXPECT_EQ(r.pc_in(3), 0x42);
  EXPECT_EQ(r.pc_in(2) & 0x80, 0);
  r.pc_out(7, 0x11);
  EXPECT_EQ(r.pc_in(6) & 0x40, 0);
  EXPECT_TRUE(r.copro_data(4));
  EXPECT_EQ(r.copro_read(4), 0x11);
  EXPECT_EQ(r.pc_in(6) & 0x40, 0x40);
}

TEST(TubeRegisters, ControlFlagsSetAndClearAndReadBackInRegister1Status) {
  Registers r;
  r.pc_out(0, 0x7F);
  r.pc_out(0, 0xE0);  // T and P: not shown in bits 0-4
  for (int n = 0; n < 32; ++n) {
    r.pc_out(0, uint8_t(0x80 + n));
    EXPECT_EQ(r.pc_in(0) & 0x1F, n) << n;
    r.pc_out(0, uint8_t(n));
    EXPECT_EQ(r.pc_in(0) & 0x1F, 0) << n;
  }
  EXPECT_TRUE(r.control().p);
  EXPECT_TRUE(r.control().t);
  r.pc_out(0, 0x86);
  EXPECT_TRUE(r.control().i && r.control().j && !r.control().q);
  // The other status ports are not control registers.
  r.pc_out(2, 0xFF);
  EXPECT_FALSE(r.control().m);
}

TEST(TubeRegisters, Register1HoldsTwentyFourBytesForThePcAndOneFromIt) {
  Registers r;
  for (int i = 0; i < 30; ++i) r.copro_write(1, uint8_t(i));
  EXPECT_FALSE(r.copro_room(1));
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(r.pc_in(0) & 0x80);
    EXPECT_EQ(r.pc_in(1), i);
  }
  EXPECT_FALSE(r.pc_in(0) & 0x80);
  r.pc_out(1, 0xC0);
  EXPECT_FALSE(r.pc_in(0) & 0x40);
  r.pc_out(1, 0x80);  // no room: lost
  EXPECT_EQ(r.copro_read(1), 0xC0);
  EXPECT_FALSE(r.copro_data(1));
}

TEST(TubeRegisters, TClearsEveryRegisterAndHoldsThemClear) {
  Registers r;
  r.copro_write(1, 1);
  r.copro_write(2, 2);
  r.pc_out(5, 3);
  r.pc_out(7, 4);
  r.pc_out(0, 0xC0);
  EXPECT_EQ(r.pc_in(0) & 0xC0, 0x40);
  for (int reg = 2; reg <= 4; ++reg) {
    EXPECT_EQ(r.pc_in(uint8_t(2 * reg - 2)) & 0x80, 0);
    EXPECT_FALSE(r.copro_data(reg));
  }
  r.copro_write(2, 9);
  EXPECT_FALSE(r.pc_in(2) & 0x80);
  r.pc_out(0, 0x40);
  r.copro_write(2, 9);
  EXPECT_TRUE(r.pc_in(2) & 0x80);
}

TEST(TubeRegisters, TwoByteModeMovesWholePairsOnRegister3) {
  Registers r;
  r.pc_out(0, 0x90);  // V
  r.pc_out(5, 0xA1);
  EXPECT_FALSE(r.copro_data(3));  // half a pair is not data yet
  EXPECT_TRUE(r.pc_in(4) & 0x40);
  r.pc_out(5, 0xA2);
  EXPECT_FALSE(r.pc_in(4) & 0x40);
  ASSERT_TRUE(r.copro_data(3));
  EXPECT_EQ(r.copro_read(3), 0xA1);
  EXPECT_FALSE(r.pc_in(4) & 0x40);  // no room until both bytes are taken
  EXPECT_TRUE(r.copro_data(3));
  EXPECT_EQ(r.copro_read(3), 0xA2);
  EXPECT_TRUE(r.pc_in(4) & 0x40);

  r.copro_write(3, 1);
  EXPECT_FALSE(r.pc_in(4) & 0x80);
  r.copro_write(3, 2);
  EXPECT_TRUE(r.pc_in(4) & 0x80);
  EXPECT_EQ(r.pc_in(5), 1);
  EXPECT_TRUE(r.pc_in(4) & 0x80);
  EXPECT_EQ(r.pc_in(5), 2);
  EXPECT_FALSE(r.pc_in(4) & 0x80);

  r.pc_out(0, 0x10);  // one-byte mode again
  r.pc_out(5, 7);
  EXPECT_TRUE(r.copro_data(3));
}

TEST(TubeRegisters, BlockPacingShowsTheOneConditionOnBothBits) {
  Registers r;
  r.set_pacing(Pacing::FromPc);
  EXPECT_EQ(r.pc_in(4) & 0xC0, 0xC0);  // room: wrablk tests bit 7, wr_reg3 bit 6
  r.pc_out(5, 1);
  EXPECT_EQ(r.pc_in(4) & 0xC0, 0x00);
  r.copro_read(3);
  r.set_pacing(Pacing::ToPc);
  EXPECT_EQ(r.pc_in(4) & 0xC0, 0x00);
  r.copro_write(3, 5);
  EXPECT_EQ(r.pc_in(4) & 0xC0, 0xC0);  // data: rdablk tests bit 6, rd_reg3 bit 7
  EXPECT_EQ(r.pc_in(5), 5);
  r.set_pacing(Pacing::None);
  EXPECT_EQ(r.pc_in(4) & 0xC0, 0x40);
}

// A coprocessor that sleeps on the registers is woken by what can change what it waits for:
// every write, every data read, but reads of register 1 only once it is drained to the level
// asked for, and reads and writes of register 3 only when its block's NMI does not take them.
TEST(TubeRegisters, ASleepingCoprocessorWakesOnlyForWhatItWaitsFor) {
  Registers r;
  for (int i = 0; i < 20; ++i) r.copro_write(1, uint8_t('a' + i));
  r.copro_write(2, 0x42);
  r.sleep(12, false);
  for (int offset : {0, 2, 4, 6}) r.pc_in(uint8_t(offset));
  r.pc_out(5, 0x11);
  r.pc_in(5);
  for (int i = 0; i < 7; ++i) r.pc_in(1);
  EXPECT_TRUE(r.asleep());  // 13 bytes left in register 1
  EXPECT_EQ(r.pc_in(0) & 0x80, 0x80);
  r.pc_in(1);
  EXPECT_FALSE(r.asleep());  // drained to 12

  const auto wakes = [&r](auto access, bool r3_wakes = true) {
    r.sleep(Registers::kR1Depth, r3_wakes);
    access();
    return !r.asleep();
  };
  EXPECT_TRUE(wakes([&] { r.pc_in(1); }));
  EXPECT_TRUE(wakes([&] { r.pc_in(3); }));
  EXPECT_TRUE(wakes([&] { r.pc_out(3, 1); }));
  EXPECT_TRUE(wakes([&] { r.pc_out(7, 1); }));
  EXPECT_TRUE(wakes([&] { r.pc_out(2, 0); }));  // a status port written
  EXPECT_TRUE(wakes([&] { r.pc_out(0, 0x81); }));
  EXPECT_TRUE(wakes([&] { r.pc_out(5, 1); }));
  EXPECT_FALSE(wakes([&] { r.pc_out(5, 1); }, false));
}

// A byte the coprocessor takes at once goes straight through when the register is empty in
// one-byte mode: the registers end as the PC's write and the coprocessor's read leave them
// (statuses, counts, whether it sleeps, the last byte read), on every register and in the
// modes that change what a write does.
TEST(TubeRegisters, ABytePassedThroughActsAsTheWriteAndTheRead) {
  struct Case {
    int reg;
    uint8_t control;  // written to the control register first
    bool asleep, r3_wakes;
  };
  const Case cases[] = {{1, 0x00, false, true}, {2, 0x00, false, true}, {4, 0x00, false, true},
                        {3, 0x88, false, true}, {2, 0x00, true, false}, {3, 0x00, true, false},
                        {3, 0x00, true, true},  {4, 0x80, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "register " << c.reg << " control " << int(c.control)
                                    << (c.asleep ? " asleep" : ""));
    Registers moved, passed;
    for (Registers* r : {&moved, &passed}) {
      r->pc_out(0, c.control);
      r->copro_write(c.reg, 0x33);  // a byte waiting for the PC changes nothing of it
      if (c.asleep) r->sleep(0, c.r3_wakes);
    }
    ASSERT_TRUE(passed.pc_passes(c.reg));
    moved.pc_out(uint8_t(2 * c.reg - 1), 0x5A);
    moved.copro_read(c.reg);
    ASSERT_TRUE(passed.pc_pass(c.reg, 0x5A));
    for (int offset = 0; offset < 8; offset += 2)
      EXPECT_EQ(passed.pc_statuses()[offset], moved.pc_statuses()[offset]) << offset;
    for (int reg = 1; reg <= 4; ++reg)
      EXPECT_EQ(passed.copro_moves(Registers::kReads, reg),
                moved.copro_moves(Registers::kReads, reg));
    EXPECT_EQ(passed.asleep(), moved.asleep());
    EXPECT_FALSE(passed.copro_data(c.reg));
    EXPECT_EQ(passed.copro_read(c.reg), moved.copro_read(c.reg));
  }
  // Not straight through, and nothing done: a byte already waiting, two-byte mode,
  // registers held clear.
  Registers r;
  r.pc_out(3, 1);
  EXPECT_FALSE(r.pc_pass(2, 2));
  EXPECT_EQ(r.copro_moves(Registers::kReads, 2), 0u);
  r.pc_out(0, 0x90);
  EXPECT_FALSE(r.pc_passes(3));
  r.pc_out(0, 0xC0);
  EXPECT_FALSE(r.pc_passes(1));
}

// Bytes written as one block leave the register as writing them one at a time would: the
// same count taken, the same flags, the same bytes read back, across the wrap of its slots.
TEST(TubeFifo, ABlockWriteActsAsThatManySingleWrites) {
  struct Case {
    size_t depth;
    bool grouped;
    size_t before;  // bytes written and read first, moving the start round the slots
    size_t held;    // bytes left waiting
    size_t n;
  };
  const Case cases[] = {{24, false, 0, 0, 5},   {24, false, 0, 0, 24},  {24, false, 0, 0, 30},
                        {24, false, 20, 3, 24}, {24, false, 31, 0, 24}, {24, false, 7, 24, 4},
                        {24, false, 9, 10, 0},  {2, true, 0, 0, 1},     {2, true, 0, 0, 5},
                        {2, true, 3, 2, 2},     {1, false, 5, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " before " << c.before << " held "
                                    << c.held << " n " << c.n);
    Fifo<24> one, block;
    for (Fifo<24>* f : {&one, &block}) {
      f->set_depth(c.depth, c.grouped);
      for (size_t i = 0; i < c.before; ++i) {
        f->write(uint8_t(0xF0 + i));
        f->read();
      }
      for (size_t i = 0; i < c.held; ++i) f->write(uint8_t(0xA0 + i));
    }
    std::vector<uint8_t> text(c.n);
    for (size_t i = 0; i < c.n; ++i) text[i] = uint8_t(i + 1);
    size_t taken = 0;
    for (size_t i = 0; i < c.n && one.room(); ++i, ++taken) one.write(text[i]);
    EXPECT_EQ(block.write_some(text.data(), c.n), taken);
    while (one.data() || block.data()) {
      ASSERT_EQ(block.count(), one.count());
      ASSERT_EQ(block.room(), one.room());
      ASSERT_EQ(block.data(), one.data());
      ASSERT_EQ(block.read(), one.read());
    }
    EXPECT_EQ(block.count(), one.count());
    EXPECT_EQ(block.room(), one.room());
  }
}

TEST(TubeFrames, HeadersStartsReleasesAndErrors) {
  FrameDecoder d;
  auto feed = [&](std::initializer_list<uint8_t> bytes) {
    Frame last;
    for (uint8_t b : bytes) last = d.feed(b);
    return last;
  };
  Frame f = feed({1, 0, 0x00, 0x00, 0x80, 0x00, 0});
  EXPECT_EQ(f.kind, Frame::Transfer);
  EXPECT_EQ(f.address, 0x8000u);
  EXPECT_FALSE(f.to_pc());
  f = feed({0, 0, 0x12, 0x34, 0x56, 0x78, 0});
  EXPECT_EQ(f.kind, Frame::Transfer);
  EXPECT_EQ(f.address, 0x12345678u);
  EXPECT_TRUE(f.to_pc());
  EXPECT_EQ(feed({5, 0}).kind, Frame::Release);
  f = feed({4, 0, 0, 0, 0x10, 0, 0});
  EXPECT_EQ(f.kind, Frame::Start);
  EXPECT_EQ(f.address, 0x1000u);
  EXPECT_EQ(feed({0x80}).kind, Frame::Error);
  EXPECT_EQ(feed({0xFF}).kind, Frame::Error);
  // A byte with bit 7 inside a header is part of its address, not an error.
  EXPECT_EQ(feed({1, 0, 0x80}).kind, Frame::None);
  EXPECT_EQ(feed({0, 0, 0, 0}).address, 0x80000000u);
  // Bytes that open no sequence are dropped.
  EXPECT_EQ(feed({0x33, 5, 0}).kind, Frame::Release);
}

}  // namespace
}  // namespace card::tube
