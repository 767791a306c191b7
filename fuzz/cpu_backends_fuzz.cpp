// Arbitrary words run as ARM code on both of the card CPU's back ends, with the registers,
// mode and flags the input gives and slices of the sizes it gives: after every slice the
// translator must report the interpreter's stop and count and hold its registers and memory.
#include <algorithm>
#include <cstring>
#include <vector>

#include "card/cpu/arm.h"
#include "fuzz/targets.h"

namespace fuzz {
namespace {

using card::cpu::Arm;
using card::cpu::Backend;
using card::cpu::RunResult;
using card::cpu::Stop;

constexpr size_t kRam = 16 * 1024;
constexpr uint32_t kCode = 0x1000;
constexpr size_t kHeader = 15 * 4 + 4 + 1;  // registers, CPSR, the slice size
constexpr uint32_t kModes[] = {0x10, 0x11, 0x12, 0x13, 0x17, 0x1B, 0x1F};

uint32_t word_at(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

bool same(const Arm& a, const Arm& b) {
  for (int n = 0; n < 16; ++n)
    if (a.reg(n) != b.reg(n)) return false;
  if (a.cpsr() != b.cpsr() || a.spsr() != b.spsr()) return false;
  std::vector<uint8_t> ra(kRam), rb(kRam);
  a.read_block(0, ra.data(), kRam);
  b.read_block(0, rb.data(), kRam);
  return ra == rb;
}

}  // namespace

void fuzz_cpu_backends(const uint8_t* data, size_t size) {
  if (size < kHeader + 4) return;
  const size_t words = std::min<size_t>((size - kHeader) / 4, (kRam - kCode) / 4);
  Arm interp(kRam, Backend::Interpreter), jit(kRam, Backend::Jit);
  for (Arm* arm : {&interp, &jit}) {
    arm->write_block(kCode, data + kHeader, words * 4);
    const uint32_t cpsr = word_at(data + 60);
    arm->set_cpsr((cpsr & 0xF00000C0) | kModes[((cpsr >> 8) & 0xFF) % 7]);
    for (int n = 0; n < 15; ++n) {
      const uint32_t v = word_at(data + 4 * n);
      arm->set_reg(n, (v & 1) ? v % kRam : v);
    }
    arm->set_reg(15, kCode);
  }
  const uint64_t slice = 1 + data[64] % 97;
  for (int round = 0; round < 64; ++round) {
    const RunResult a = interp.run(slice), b = jit.run(slice);
    if (a.reason != b.reason || a.executed != b.executed || a.swi != b.swi ||
        a.fault_address != b.fault_address)
      broken("the back ends stopped differently");
    if (!same(interp, jit)) broken("the back ends left different states");
    if (a.reason == Stop::Budget) continue;
    // Step over the stop as an OS that skips faulting instructions would.
    const uint32_t pc = interp.reg(15);
    const bool off = pc < kCode || pc >= kCode + 4 * words;
    const uint32_t next = off || a.reason == Stop::PrefetchAbort ? kCode : pc + 4;
    interp.set_reg(15, next);
    jit.set_reg(15, next);
  }
}

}  // namespace fuzz
