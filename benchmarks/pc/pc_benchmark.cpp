// The PC's own paths, one operation at a time: a software interrupt into a native handler, the
// BIOS calls the VDU driver makes for every character, and port accesses to the card while it
// waits. The system benchmark's text and file figures are made of these.
#include <benchmark/benchmark.h>

#include <memory>

#include "card/card.h"
#include "system/system.h"

namespace {

// On the host clock, as a user runs it, with nothing shown.
vantrel::Config host_config() {
  vantrel::Config config;
  config.clock = std::make_unique<pc::HostClock>();
  config.programs = false;
  return config;
}

void BM_InterruptToNative(benchmark::State& state) {
  vantrel::System system(host_config());
  pc::Machine& m = system.machine();
  const pc::FarPtr at{0x2000, 0};
  uint64_t calls = 0;
  m.attach(
      at, [&calls](pc::Regs&) { ++calls; }, pc::Entry::Platform);
  m.set_vector(0x60, at);
  pc::Regs r;
  for (auto _ : state) m.int86(0x60, r);
  benchmark::DoNotOptimize(calls);
}

// INT 10h 09h (a character at the cursor) then 02h (the cursor one on), as for each printable
// character: the figure is per pair.
void BM_BiosCharacterAndCursor(benchmark::State& state) {
  vantrel::System system(host_config());
  pc::Machine& m = system.machine();
  uint8_t col = 0;
  for (auto _ : state) {
    pc::Regs r;
    r.ax = 0x0941;
    r.bx = 0x0007;
    r.cx = 1;
    m.int86(0x10, r);
    col = static_cast<uint8_t>((col + 1) % 80);
    pc::Regs c;
    c.ax = 0x0200;
    c.dx = col;
    m.int86(0x10, c);
  }
}

// Register 1's status, as the serve loop polls it, on a card whose OS waits for the PC.
void BM_PortStatusRead(benchmark::State& state) {
  vantrel::Config config = host_config();
  config.card = vantrel::CardConfig{};
  vantrel::System system(std::move(config));
  uint8_t v = 0;
  for (auto _ : state) v ^= system.machine().in(card::Card::kDefaultBase);
  benchmark::DoNotOptimize(v);
}

// A printer byte as the resident's drain sends it: DOS 4407h (PRN ready?) then 40h (one byte
// to handle 4), with PRN bound to the host's null device.
void BM_PrinterStatusAndByte(benchmark::State& state) {
  vantrel::Config config = host_config();
  config.prn = "/dev/null";
  vantrel::System system(std::move(config));
  pc::Machine& m = system.machine();
  m.mem().write8(0x5000, 0, 'x');
  for (auto _ : state) {
    pc::Regs s;
    s.ax = 0x4407;
    s.bx = 4;
    m.int86(0x21, s);
    pc::Regs w;
    w.ax = 0x4000;
    w.bx = 4;
    w.cx = 1;
    w.ds = 0x5000;
    m.int86(0x21, w);
  }
}

}  // namespace

BENCHMARK(BM_InterruptToNative);
BENCHMARK(BM_BiosCharacterAndCursor);
BENCHMARK(BM_PortStatusRead);
BENCHMARK(BM_PrinterStatusAndByte);
BENCHMARK_MAIN();
