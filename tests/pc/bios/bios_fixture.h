// A bare machine with the BIOS and a console that records what the BIOS tells it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/bios/bda.h"
#include "pc/bios/bios.h"

namespace pc::test {

struct RecordingConsole : Console {
  std::vector<std::string> events;
  bool ended = true;
  // Called when the BIOS waits for input; may push keys.
  std::function<void()> on_wait;
  int waits = 0;

  void con_write(int, std::string_view) override {}
  // False tells the BIOS that no key can come any more. A hook in on_wait keeps the answer true
  // even when ended is set.
  bool wait_input(uint64_t) override {
    ++waits;
    if (on_wait) on_wait();
    return !ended || on_wait != nullptr;
  }
  bool input_ended() override { return ended; }
  bool follows_text() const override { return true; }
  void bell() override { events.push_back("bell"); }
  void text_drawn(uint8_t row, uint8_t col, uint16_t cells) override {
    events.push_back("text " + std::to_string(row) + "," + std::to_string(col) + " x" +
                     std::to_string(cells));
  }
  void scrolling(uint8_t top, uint8_t bottom) override {
    events.push_back("scroll " + std::to_string(top) + "-" + std::to_string(bottom));
  }
  void mode_setting() override { events.push_back("mode"); }
};

struct BiosTest : ::testing::Test {
  // The machine owns this clock through its unique_ptr; the raw pointer is only for reaching it
  // and must not be deleted.
  VirtualClock* clock = new VirtualClock();
  Machine m{std::unique_ptr<Clock>(clock)};
  RecordingConsole console;
  Bios bios{m, console};
  Memory& mem = m.mem();

  // Reports made while the BIOS was being constructed are dropped, so tests can compare events
  // with an exact list.
  BiosTest() { console.events.clear(); }

  Regs call(uint8_t n, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    m.int86(n, r);
    return r;
  }
  // Assumes 80 columns and pages of 0x1000 bytes: page 1, row 4, column 6 is 0x1000 + 326 * 2 =
  // 0x128C.
  uint16_t cell(uint16_t seg, int page, int row, int col) const {
    return mem.read16(seg, static_cast<uint16_t>(page * 0x1000 + (row * 80 + col) * 2));
  }
  void put(uint16_t seg, int page, int row, int col, uint16_t v) {
    mem.write16(seg, static_cast<uint16_t>(page * 0x1000 + (row * 80 + col) * 2), v);
  }
  uint16_t bda16(uint16_t off) const { return mem.read16(bda::kSeg, off); }
  uint8_t bda8(uint16_t off) const { return mem.read8(bda::kSeg, off); }
};

}  // namespace pc::test
