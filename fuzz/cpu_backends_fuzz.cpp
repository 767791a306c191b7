// Arbitrary words run as ARM code on both of the card CPU's back ends, with the registers,
// mode and flags the input gives and slices of the sizes it gives: after every slice the
// translator must report the interpreter's stop and count and hold its registers and memory.
#include <algorithm>
#include <cstring>
#include <vector>

#include "card/cpu/arm.h"
#include "fuzz/fixture.h"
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
constexpr int kRounds = 64;
// RAM is cleared and compared in pieces of this size.
constexpr size_t kChunk = 1024;

uint32_t word_at(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The two CPUs, built once (a translator's code buffer is large to set up) and put back
// before each input: registers as at reset, RAM cleared where anything is left (a write makes
// a CPU decode the words again). The translator forgets its blocks as each input ends, so
// that every input starts on an empty one and what it kept is freed with the input.
class Pair {
 public:
  Arm interp{kRam, Backend::Interpreter};
  Arm jit{kRam, Backend::Jit};

  void restore() {
    for (Arm* arm : {&interp, &jit}) {
      arm->reset();
      arm->read_block(0, ram_.data(), kRam);
      for (size_t at = 0; at < kRam; at += kChunk)
        if (std::memcmp(ram_.data() + at, zeros_.data(), kChunk) != 0)
          arm->write_block(static_cast<uint32_t>(at), zeros_.data(), kChunk);
    }
  }

  bool same() {
    for (int n = 0; n < 16; ++n)
      if (interp.reg(n) != jit.reg(n)) return false;
    if (interp.cpsr() != jit.cpsr() || interp.spsr() != jit.spsr()) return false;
    interp.read_block(0, ram_.data(), kRam);
    jit.read_block(0, other_.data(), kRam);
    return ram_ == other_;
  }

  // What the interpreter ended with (the translator holds the same, or the input failed).
  Digest digest() {
    Digest d;
    for (int n = 0; n < 16; ++n) d.add("r" + std::to_string(n), interp.reg(n));
    d.add("cpsr", interp.cpsr());
    d.add("spsr", interp.spsr());
    interp.read_block(0, ram_.data(), kRam);
    d.add("memory", ram_.data(), kRam);
    return d;
  }

 private:
  std::vector<uint8_t> ram_ = std::vector<uint8_t>(kRam), other_ = std::vector<uint8_t>(kRam);
  const std::vector<uint8_t> zeros_ = std::vector<uint8_t>(kRam);
};

void run_input(Pair& cpus, const uint8_t* data, size_t size, uint64_t& stops) {
  const size_t words = std::min<size_t>((size - kHeader) / 4, (kRam - kCode) / 4);
  for (Arm* arm : {&cpus.interp, &cpus.jit}) {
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
  for (int round = 0; round < kRounds; ++round) {
    const RunResult a = cpus.interp.run(slice), b = cpus.jit.run(slice);
    if (a.reason != b.reason || a.executed != b.executed || a.swi != b.swi ||
        a.fault_address != b.fault_address)
      broken("the back ends stopped differently");
    if (!cpus.same()) broken("the back ends left different states");
    stops = stops * 31 + static_cast<uint64_t>(a.reason) * 1000 + a.executed;
    if (a.reason == Stop::Budget) continue;
    // Step over the stop as an OS that skips faulting instructions would.
    const uint32_t pc = cpus.interp.reg(15);
    const bool off = pc < kCode || pc >= kCode + 4 * words;
    const uint32_t next = off || a.reason == Stop::PrefetchAbort ? kCode : pc + 4;
    cpus.interp.set_reg(15, next);
    cpus.jit.set_reg(15, next);
  }
}

}  // namespace

void fuzz_cpu_backends(const uint8_t* data, size_t size) {
  if (size < kHeader + 4) return;
  static Pair cpus;
  static Repeat repeat;
  uint64_t stops = 0;
  repeat.run(
      [&] {
        cpus.restore();
        stops = 0;
        run_input(cpus, data, size, stops);
        cpus.jit.forget_translations();
      },
      [&] {
        Digest d = cpus.digest();
        d.add("the stops", stops);
        return d;
      });
}

}  // namespace fuzz
