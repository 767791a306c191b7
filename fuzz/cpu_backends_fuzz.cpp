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
// Slices an input runs, each checked: its code from kCode and three stops stepped over. A few
// keep the unit small, as libFuzzer works best with; mutations of the code and the slice
// size move what they reach.
constexpr int kRounds = 4;
// RAM is put back in pieces of this size.
constexpr size_t kChunk = 1024;

uint32_t word_at(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The two CPUs, built once (a translator's code buffer is large to set up) and put back
// before each input: registers as at reset, RAM zero but for the input's code. Only the
// words that differ from what RAM holds are written, so the decodings of words an input
// shares with the one before are kept, as a program loaded again keeps them. The translator
// forgets its blocks as each input ends, so that every input starts on an empty one and
// what it kept is freed with the input.
class Pair {
 public:
  Arm interp{kRam, Backend::Interpreter};
  Arm jit{kRam, Backend::Jit};

  void load(const uint8_t* code, size_t bytes) {
    std::memset(image_.data() + kCode, 0, loaded_);
    std::memcpy(image_.data() + kCode, code, bytes);
    loaded_ = bytes;
    for (Arm* arm : {&interp, &jit}) {
      arm->reset();
      for (size_t at = 0; at < kRam; at += kChunk)
        if (std::memcmp(arm->ram() + at, image_.data() + at, kChunk) != 0) put_back(*arm, at);
    }
  }

  bool same() const {
    for (int n = 0; n < 16; ++n)
      if (interp.reg(n) != jit.reg(n)) return false;
    if (interp.cpsr() != jit.cpsr() || interp.spsr() != jit.spsr()) return false;
    return std::memcmp(interp.ram(), jit.ram(), kRam) == 0;
  }

  // What the interpreter ended with (the translator holds the same, or the input failed).
  Digest digest() {
    Digest d;
    for (int n = 0; n < 16; ++n) d.add("r" + std::to_string(n), interp.reg(n));
    d.add("cpsr", interp.cpsr());
    d.add("spsr", interp.spsr());
    d.add("memory", interp.ram(), kRam);
    return d;
  }

 private:
  // Writes the runs of words of the chunk at `at` that differ from the image.
  void put_back(Arm& arm, size_t at) {
    const uint8_t* ram = arm.ram();
    for (size_t w = at, end = at + kChunk; w < end; w += 4) {
      if (std::memcmp(ram + w, image_.data() + w, 4) == 0) continue;
      size_t run = w + 4;
      while (run < end && std::memcmp(ram + run, image_.data() + run, 4) != 0) run += 4;
      arm.write_block(static_cast<uint32_t>(w), image_.data() + w, run - w);
      w = run;
    }
  }

  std::vector<uint8_t> image_ = std::vector<uint8_t>(kRam);  // what an input starts from
  size_t loaded_ = 0;                                        // the code bytes in it
};

void run_input(Pair& cpus, const uint8_t* data, size_t size, uint64_t& stops) {
  const size_t words = std::min<size_t>((size - kHeader) / 4, (kRam - kCode) / 4);
  cpus.load(data + kHeader, words * 4);
  for (Arm* arm : {&cpus.interp, &cpus.jit}) {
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
