#include "pc/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace pc {
namespace {

struct MachineTest : ::testing::Test {
  VirtualClock* clock = new VirtualClock();
  Machine m{std::unique_ptr<Clock>(clock)};
};

TEST(MemoryTest, SegmentOffsetWrapsAtOneMegabyte) {
  EXPECT_EQ(linear(0xFFFF, 0x0010), 0x00000u);
  EXPECT_EQ(linear(0xFFFF, 0xFFFF), 0x0FFEFu);
  EXPECT_EQ(linear(0x1234, 0x5678), 0x179B8u);
  Memory mem;
  mem.write8(0xFFFF, 0x0010, 0xAB);
  EXPECT_EQ(mem.read8(0, 0), 0xAB);
}

TEST(MemoryTest, WordsAreLittleEndianAndWrapInsideTheSegment) {
  Memory mem;
  mem.write16(0x2000, 0xFFFF, 0x1234);
  EXPECT_EQ(mem.read8(0x2000, 0xFFFF), 0x34);
  EXPECT_EQ(mem.read8(0x2000, 0x0000), 0x12);
  EXPECT_EQ(mem.read16(0x2000, 0xFFFF), 0x1234);
  mem.write32(0x3000, 2, 0xDEADBEEF);
  EXPECT_EQ(mem.read16(0x3000, 2), 0xBEEF);
  EXPECT_EQ(mem.read16(0x3000, 4), 0xDEAD);
}

TEST(MemoryTest, FarCopiesWrapInsideTheSegmentAndAtOneMegabyte) {
  struct Case {
    uint16_t seg, off;
    uint32_t first_half, second_half;  // linear addresses of bytes 0-1 and 2-3
  };
  const Case cases[] = {
      {0x2000, 0x1000, 0x21000, 0x21002},  // plain
      {0x2000, 0xFFFE, 0x2FFFE, 0x20000},  // wraps inside the segment
      {0xFFFF, 0x000E, 0xFFFFE, 0x00000},  // wraps at 1 MiB
  };
  const uint8_t bytes[4] = {1, 2, 3, 4};
  for (const Case& c : cases) {
    Memory mem;
    mem.copy_in(c.seg, c.off, bytes, 4);
    EXPECT_EQ(mem.read8(c.first_half), 1) << c.seg << ":" << c.off;
    EXPECT_EQ(mem.read8(c.first_half + 1), 2) << c.seg << ":" << c.off;
    EXPECT_EQ(mem.read8(c.second_half), 3) << c.seg << ":" << c.off;
    EXPECT_EQ(mem.read8(c.second_half + 1), 4) << c.seg << ":" << c.off;
    uint8_t back[4] = {};
    mem.copy_out(c.seg, c.off, back, 4);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(bytes, bytes + 4));
  }
}

TEST(MemoryTest, StringsStopAtNulOrLimit) {
  Memory mem;
  mem.write_string(0x100, 0xFFFE, "ABCD");  // runs over the segment end and wraps
  EXPECT_EQ(mem.read_string(0x100, 0xFFFE, 100), "ABCD");
  EXPECT_EQ(mem.read_string(0x100, 0xFFFE, 2), "AB");
}

TEST(RegsTest, ByteHalvesAndFlags) {
  Regs r;
  r.ax = 0x1234;
  r.set_ah(0xAB);
  EXPECT_EQ(r.ax, 0xAB34);
  r.set_dl(0xCD);
  EXPECT_EQ(r.dl(), 0xCD);
  r.set_cf(true);
  r.set_zf(true);
  EXPECT_TRUE(r.cf());
  EXPECT_TRUE(r.zf());
  r.set_cf(false);
  EXPECT_FALSE(r.cf());
  EXPECT_TRUE(r.zf());
}

struct Latch : PortDevice {
  uint8_t value = 0;
  uint16_t last_port = 0;
  uint8_t in(uint16_t port) override {
    last_port = port;
    return value;
  }
  void out(uint16_t port, uint8_t v) override {
    last_port = port;
    value = v;
  }
};

TEST_F(MachineTest, PortsDispatchByRangeAndUnmappedReadFF) {
  Latch dev;
  ASSERT_TRUE(m.ports().map(0x300, 8, &dev));
  EXPECT_FALSE(m.ports().map(0x307, 2, &dev));  // overlaps
  m.out(0x305, 0x42);
  EXPECT_EQ(dev.last_port, 0x305);
  EXPECT_EQ(m.in(0x300), 0x42);
  EXPECT_EQ(m.in(0x308), 0xFF);
  m.out(0x2FF, 1);  // ignored
  EXPECT_EQ(dev.value, 0x42);
  m.ports().unmap(&dev);
  EXPECT_EQ(m.in(0x300), 0xFF);
}

TEST_F(MachineTest, PortMappingUnmapsWhenItEnds) {
  Latch dev, other;
  {
    PortMapping outer;
    {
      PortMapping inner(m.ports(), 0x300, 8, dev);
      ASSERT_TRUE(inner.mapped());
      // A range already taken is refused, and ending the refused mapping leaves the first.
      EXPECT_FALSE(PortMapping(m.ports(), 0x304, 8, other).mapped());
      m.out(0x301, 0x42);
      outer = std::move(inner);
    }
    EXPECT_EQ(m.in(0x300), 0x42);  // moved out of the inner scope, still mapped
  }
  EXPECT_EQ(m.in(0x300), 0xFF);
}

TEST_F(MachineTest, UnknownInterruptLeavesRegistersUnchanged) {
  Regs r;
  r.ax = 0x1111;
  r.bx = 0x2222;
  r.ds = 0x3333;
  r.flags = 0x0203;
  const Regs before = r;
  m.int86(0x99, r);
  EXPECT_EQ(r.ax, before.ax);
  EXPECT_EQ(r.bx, before.bx);
  EXPECT_EQ(r.ds, before.ds);
  EXPECT_EQ(r.flags, before.flags);
}

TEST_F(MachineTest, VectorsAnywhereInMemoryDispatchToTheirHandler) {
  int calls = 0;
  const FarPtr at{0xFFFF, 0xFFF0};  // wraps round 1 MiB to linear 0FFE0h
  m.attach(at, [&](Regs& r) {
    ++calls;
    r.ax = 0x55;
  });
  m.set_vector(0x64, at);
  Regs r;
  m.int86(0x64, r);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.ax, 0x55);
  // The same linear address through another segment:offset reaches the same handler.
  m.set_vector(0x65, {0x0FFE, 0x0000});
  m.int86(0x65, r);
  EXPECT_EQ(calls, 2);
}

TEST_F(MachineTest, ProgramHandlersEnterWithInterruptsOffAndIretRestoresTheFlag) {
  bool if_inside = true;
  m.attach(
      {0x2000, 0}, [&](Regs&) { if_inside = m.interrupts_enabled(); }, Entry::Program);
  bool platform_if = false;
  m.attach(
      {0x2000, 4}, [&](Regs&) { platform_if = m.interrupts_enabled(); }, Entry::Platform);
  m.set_vector(0x60, {0x2000, 0});
  m.set_vector(0x61, {0x2000, 4});
  Regs r;
  m.int86(0x60, r);
  m.int86(0x61, r);
  EXPECT_FALSE(if_inside);
  EXPECT_TRUE(platform_if);
  EXPECT_TRUE(m.interrupts_enabled());
}

// A plain ROM handler is called straight from the vector table once reached: it must still be
// left the moment the vector moves, run with the caller's interrupt flag and hand it back in
// the flags, and never count as a program's interrupt.
TEST_F(MachineTest, APlainRomHandlerFollowsItsVectorAndTheCallersInterruptFlag) {
  struct Owner {
    std::string calls;
    std::vector<bool> if_seen;
    Machine* m = nullptr;
  } owner{{}, {}, &m};
  const FarPtr rom = m.add_rom_handler(
      [](void* o, Regs& r) {
        auto* w = static_cast<Owner*>(o);
        w->calls += 'r';
        w->if_seen.push_back(w->m->interrupts_enabled());
        r.flags = 0x0002;  // a handler that clears every flag
      },
      &owner);
  const FarPtr mine{0x2000, 16};
  m.attach(mine, [&](Regs&) { owner.calls += 'p'; });
  m.set_vector(0x62, rom);
  const uint64_t programs = m.program_interrupt_count();
  Regs r;
  m.int86(0x62, r);
  EXPECT_TRUE(r.flags & kFlagIF);
  m.cli();
  m.int86(0x62, r);
  EXPECT_FALSE(r.flags & kFlagIF);
  m.sti();
  EXPECT_EQ(m.program_interrupt_count(), programs);
  m.set_vector(0x62, mine);
  m.int86(0x62, r);
  EXPECT_EQ(m.program_interrupt_count(), programs + 1);
  m.set_vector(0x62, rom);
  m.int86(0x62, r);
  EXPECT_EQ(owner.calls, "rrpr");
  EXPECT_EQ(owner.if_seen, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(m.interrupt_counts()[0x62], 4u);
}

TEST_F(MachineTest, ACallReachesTheHandlerAttachedNowAndNothingOnceDetached) {
  const FarPtr at{0x2000, 8};
  std::string calls;
  m.set_vector(0x60, at);
  Regs r;
  m.attach(at, [&](Regs&) { calls += 'a'; });
  m.int86(0x60, r);
  m.attach(at, [&](Regs&) { calls += 'b'; });
  m.int86(0x60, r);
  m.detach(at);
  m.int86(0x60, r);
  m.attach(at, [&](Regs&) { calls += 'c'; });
  m.int86(0x60, r);
  m.detach_range(linear(at), linear(at) + 1);
  m.int86(0x60, r);
  EXPECT_EQ(calls, "abc");
}

// A handler that replaces or removes itself, as a program ending inside its own handler does,
// goes on running with what it captured; the next call reaches what is attached then.
TEST_F(MachineTest, AHandlerThatDetachesOrReplacesItselfFinishesItsRun) {
  const FarPtr at{0x2000, 12};
  m.set_vector(0x60, at);
  std::string calls;
  const std::string word = "still here";
  m.attach(at, [&, word](Regs&) {
    m.attach(at, [&, word](Regs&) {
      m.detach(at);
      calls += "2:" + word + ";";
    });
    calls += "1:" + word + ";";
  });
  Regs r;
  for (int i = 0; i < 3; ++i) m.int86(0x60, r);
  EXPECT_EQ(calls, "1:still here;2:still here;");
}

TEST_F(MachineTest, TimerTicksAreDeliveredAtSafePointsAndCountInTheBiosDataArea) {
  const uint32_t start = m.mem().read32(0x40, 0x6C);
  clock->advance(1'000'000'000);  // one second: 18 ticks
  m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 18u);
  EXPECT_EQ(m.mem().read32(0x40, 0x6C), start + 18);
}

// A clock read afresh only every fourth safe point (as the host's is every 128th), or
// another number of them.
class SampledClock final : public Clock {
 public:
  explicit SampledClock(unsigned per_read = 4) : Clock(per_read) {}
  uint64_t now_ns() override { return now; }
  std::tm start_local() override { return VirtualClock{}.start_local(); }
  void idle(uint64_t ns) override { now += ns; }
  uint64_t now = 0;
  int reads = 0;

 private:
  uint64_t safe_point_read() override {
    ++reads;
    return now;
  }
};

// The safe points between the clock's readings are only counted: the clock is read as often as
// ever, and a tick that falls due is delivered at the first safe point that reads it.
TEST(SafePoints, TheClockIsReadEveryFewAndATickArrivesAtTheNextReading) {
  auto* clock = new SampledClock();
  Machine m{std::unique_ptr<Clock>(clock)};
  for (int i = 0; i < 12; ++i) m.in(0x80);
  EXPECT_EQ(clock->reads, 3);
  m.in(0x80);               // a reading
  clock->now = 60'000'000;  // past the first tick
  for (int i = 0; i < 3; ++i) m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 0u);
  m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 1u);
}

// A clock that moves only when the machine idles it is read once after each move: every
// safe point until the next move is answered with that reading, and a tick that a wait
// makes due arrives at the first safe point after it, also while it stays latched with
// interrupts off.
TEST(SafePoints, AClockMovedOnlyByWaitsIsReadOnceAfterEachWait) {
  auto* clock = new SampledClock(Clock::kUntilMoved);
  Machine m{std::unique_ptr<Clock>(clock)};
  for (int i = 0; i < 1000; ++i) m.in(0x80);
  EXPECT_EQ(clock->reads, 1);
  m.idle(m.ns_to_next_tick() - 1);
  m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 0u);
  m.idle(1);
  for (int i = 0; i < 1000; ++i) m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 1u);
  EXPECT_EQ(clock->reads, 3);
  // Latched with interrupts off, and waited on further: the tick arrives once they are on.
  m.cli();
  m.idle(m.ns_to_next_tick());
  m.in(0x80);
  m.idle(2 * m.ns_to_next_tick());
  m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 1u);
  m.sti();
  for (int i = 0; i < 1000; ++i) m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 2u);
  EXPECT_EQ(clock->reads, 5);
}

TEST_F(MachineTest, WhileInterruptsAreOffOnlyOneTickStaysLatched) {
  m.cli();
  clock->advance(1'000'000'000);
  m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 0u);
  m.sti();
  m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 1u);
  clock->advance(110'000'000);  // ticks come again once interrupts are on
  m.in(0x80);
  EXPECT_EQ(m.ticks_delivered(), 3u);
  const uint32_t before = m.mem().read32(0x40, 0x6C);
  m.cli();
  clock->advance(5'000'000'000);
  m.in(0x80);
  m.sti();
  m.in(0x80);
  EXPECT_EQ(m.mem().read32(0x40, 0x6C), before + 1);
}

TEST_F(MachineTest, TickHooksChainToTheHandlerTheyReplaced) {
  const FarPtr bios = m.vector(8);
  int hook_calls = 0;
  m.attach({0x3000, 0}, [&](Regs& r) {
    ++hook_calls;
    m.call_far(bios, r);
  });
  m.set_vector(8, {0x3000, 0});
  const uint32_t start = m.mem().read32(0x40, 0x6C);
  clock->advance(110'000'000);  // two ticks
  m.in(0x80);
  EXPECT_EQ(hook_calls, 2);
  EXPECT_EQ(m.mem().read32(0x40, 0x6C), start + 2);
}

TEST(TimerTest, TickCountStartsAtTheTimeOfDayAndWrapsAtMidnight) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mday = 1;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 59;
  auto* clock = new VirtualClock(t);
  Machine m{std::unique_ptr<Clock>(clock)};
  const uint32_t start = m.mem().read32(0x40, 0x6C);
  EXPECT_EQ(start, uint32_t(86399ull * Machine::kPitHz / 65536));
  clock->advance(2'000'000'000);
  m.in(0x80);
  EXPECT_LT(m.mem().read32(0x40, 0x6C), 40u);
  EXPECT_EQ(m.mem().read8(0x40, 0x70), 1);
}

TEST_F(MachineTest, NextTickIsAtMostOneTickAway) {
  EXPECT_GT(m.ns_to_next_tick(), 0u);
  EXPECT_LE(m.ns_to_next_tick(), 54'925'500u);
  clock->advance(m.ns_to_next_tick());
  EXPECT_EQ(m.ticks_due(), 1u);
}

TEST_F(MachineTest, EachTickIsDeliveredFromItsFirstNanosecondOn) {
  for (uint64_t tick = 1; tick <= 3; ++tick) {
    clock->advance(m.ns_to_next_tick() - 1);
    m.in(0x80);
    EXPECT_EQ(m.ticks_delivered(), tick - 1);
    clock->advance(1);
    m.in(0x80);
    EXPECT_EQ(m.ticks_delivered(), tick);
  }
}

// The host service comes at the safe points on its interval, with ticks due or not, with
// interrupts off or inside a tick, and never inside itself.
TEST_F(MachineTest, TheHostServiceComesOnItsIntervalAndNeverInsideItself) {
  constexpr uint64_t kInterval = 10'000'000;
  clock->set_step(1000);
  std::vector<uint64_t> at;
  int depth = 0, deepest = 0;
  m.set_host_service(
      [&] {
        deepest = std::max(deepest, ++depth);
        at.push_back(clock->now_ns());
        if (at.size() == 1) clock->advance(kInterval);  // one that takes long is not re-entered
        m.in(0x80);
        --depth;
      },
      kInterval);
  m.attach({0x3000, 0}, [&](Regs&) {
    for (int i = 0; i < 2'000; ++i) m.in(0x80);  // a long tick handler
  });
  m.set_vector(8, {0x3000, 0});
  const uint64_t start = clock->now_ns();
  for (int i = 0; i < 200'000; ++i) {
    if (i == 50'000) m.cli();
    if (i == 100'000) m.sti();
    m.in(0x80);
  }
  EXPECT_EQ(deepest, 1);
  ASSERT_GE(at.size(), 2u);
  EXPECT_LE(at.front() - start, kInterval + 1000);
  for (size_t i = 1; i < at.size(); ++i) EXPECT_LE(at[i] - at[i - 1], 2 * kInterval + 1000) << i;
  EXPECT_GT(m.ticks_delivered(), 0u);
}

}  // namespace
}  // namespace pc
