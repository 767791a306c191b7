// A busy device's eight ports served before the port table: what the window answers itself,
// what still reaches the device, and which ports never go near the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/machine.h"

namespace pc {
namespace {

// A device that serves its ports through a window and logs each call that reaches it.
struct Windowed : PortDevice {
  Windowed() {
    window.device = this;
    window.in = [](void* d, uint16_t port) { return static_cast<Windowed*>(d)->in(port); };
    window.out = [](void* d, uint16_t port, uint8_t v) { static_cast<Windowed*>(d)->out(port, v); };
  }
  uint8_t in(uint16_t port) override {
    calls += "in " + std::to_string(port & 7) + ";";
    return 0x11;
  }
  void out(uint16_t port, uint8_t v) override {
    calls += "out " + std::to_string(port & 7) + "=" + std::to_string(v) + ";";
  }
  PortWindow window;
  std::string calls;
};

struct Latch : PortDevice {
  uint8_t value = 0x22;
  int accesses = 0;
  uint8_t in(uint16_t) override {
    ++accesses;
    return value;
  }
  void out(uint16_t, uint8_t v) override {
    ++accesses;
    value = v;
  }
};

struct PortWindowTest : ::testing::Test {
  Machine m{std::make_unique<VirtualClock>()};
  Windowed dev;
  uint8_t memory[4] = {};
};

TEST_F(PortWindowTest, QuietReadsSinkAndSourceNeverReachTheDeviceTheRestAlwaysDoes) {
  const PortMapping mapped(m.ports(), 0x300, dev, &dev.window);
  ASSERT_TRUE(mapped.mapped());
  PortWindow& w = dev.window;
  w.quiet = 0x05;  // offsets 0 and 2
  w.answers[0] = 0xC0;
  w.answers[2] = 0x80;
  w.sink_at[5] = memory;
  w.sink_end[5] = memory + 2;
  const uint8_t given[] = {7, 8};
  w.source_at[5] = given;
  w.source_end[5] = given + 1;
  w.noted = 1 << 5;  // register 3's bytes count as activity, register 1's do not
  const uint8_t text[] = {'h', 'i'};
  w.source_at[1] = text;
  w.source_end[1] = text + 2;
  const uint64_t activity = m.activity();

  EXPECT_EQ(m.in(0x300), 0xC0);
  EXPECT_EQ(m.in(0x302), 0x80);
  EXPECT_EQ(m.in(0x304), 0x11);  // not quiet
  m.out(0x305, 1);
  m.out(0x305, 2);
  m.out(0x305, 3);  // the sink is full
  m.out(0x304, 4);  // not the sink's port
  EXPECT_EQ(m.in(0x305), 7);
  EXPECT_EQ(m.in(0x305), 0x11);  // the source is spent
  EXPECT_EQ(m.in(0x301), 'h');
  EXPECT_EQ(m.in(0x301), 'i');
  m.out(0x300, 9);  // writes to quiet ports reach the device

  EXPECT_EQ(dev.calls, "in 4;out 5=3;out 4=4;in 5;out 0=9;");
  EXPECT_EQ(memory[0], 1);
  EXPECT_EQ(memory[1], 2);
  EXPECT_EQ(w.sink_at[5], memory + 2);
  EXPECT_EQ(w.source_at[5], given + 1);
  EXPECT_EQ(m.activity(), activity + 3);  // each byte the window moved, as a device counts it
}

// A card at another base, a device on the ports beside it and one below it: the window covers
// its own eight ports and no others, and a device on the table keeps all of its own.
TEST_F(PortWindowTest, OnlyTheWindowsOwnPortsAreServedThroughIt) {
  Latch below, beside;
  const PortMapping mapped(m.ports(), 0x3A0, dev, &dev.window);
  const PortMapping b(m.ports(), 0x398, 8, below);
  const PortMapping a(m.ports(), 0x3A8, 8, beside);
  dev.window.quiet = 0xFF;
  EXPECT_EQ(m.in(0x39F), 0x22);
  EXPECT_EQ(m.in(0x3A8), 0x22);
  m.out(0x3A8, 0x33);
  EXPECT_EQ(m.in(0x3A0), 0x00);
  EXPECT_EQ(m.in(0x3A7), 0x00);
  EXPECT_EQ(below.accesses, 1);
  EXPECT_EQ(beside.accesses, 2);
  EXPECT_EQ(beside.value, 0x33);
  EXPECT_EQ(dev.calls, "");
  EXPECT_EQ(m.in(0x300), 0xFF);  // nothing there
}

TEST_F(PortWindowTest, AnUnmappedWindowLeavesItsPortsToTheTable) {
  Latch after;
  {
    const PortMapping mapped(m.ports(), 0x300, dev, &dev.window);
    dev.window.quiet = 0xFF;
    EXPECT_EQ(m.in(0x300), 0x00);
  }
  EXPECT_EQ(m.in(0x300), 0xFF);
  const PortMapping table(m.ports(), 0x300, 8, after);
  EXPECT_EQ(m.in(0x300), 0x22);
  EXPECT_EQ(after.accesses, 1);
  EXPECT_EQ(dev.calls, "");
}

// Only one window at a time: a second device asking for one is served through the table.
TEST_F(PortWindowTest, ASecondWindowedDeviceIsServedThroughTheTable) {
  Windowed second;
  const PortMapping first(m.ports(), 0x300, dev, &dev.window);
  const PortMapping other(m.ports(), 0x310, second, &second.window);
  ASSERT_TRUE(other.mapped());
  second.window.quiet = 0xFF;  // never looked at
  EXPECT_EQ(m.in(0x310), 0x11);
  EXPECT_EQ(second.calls, "in 0;");
  EXPECT_FALSE(PortMapping(m.ports(), 0x304, dev, &dev.window).mapped());  // taken ports
}

// Entering a program's own handler closes the window, so that the device hears the PC's next
// access; the BIOS's and DOS's handlers leave it open.
TEST_F(PortWindowTest, AProgramInterruptClosesTheWindow) {
  const PortMapping mapped(m.ports(), 0x300, dev, &dev.window);
  PortWindow& w = dev.window;
  m.set_vector(0x60, m.add_rom_handler([](Regs&) {}));
  m.set_vector(0x61, {0x2000, 0});
  m.attach(
      {0x2000, 0}, [](Regs&) {}, Entry::Program);
  w.quiet = 0x01;
  w.sink_at[5] = memory;
  w.sink_end[5] = memory + 4;
  Regs r;
  m.int86(0x60, r);
  EXPECT_EQ(w.quiet, 0x01);
  m.int86(0x61, r);
  EXPECT_EQ(w.quiet, 0);
  EXPECT_EQ(w.sink_end[5], w.sink_at[5]);
  m.in(0x300);
  m.out(0x305, 1);
  EXPECT_EQ(dev.calls, "in 0;out 5=1;");
}

}  // namespace
}  // namespace pc
