// Hostile register traffic from the PC side against the real card: arbitrary reads and
// writes of its eight ports, control values and all, with the card's OS running in lockstep
// as it does under a PC. Whatever arrives, the card must neither crash nor run without bound,
// and the reset a PC gives it must bring its banner back.
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card.h"
#include "fuzz/fixture.h"
#include "fuzz/targets.h"

namespace fuzz {

namespace {

// Enough for the OS's workspace and a program at the usual load address; a small card is
// quick to clear for each input.
constexpr size_t kRam = 64 * 1024;
// PC accesses per input, at most: each may let the card run a slice of instructions.
constexpr int kAccesses = 256;
constexpr int kPolls = 32;
constexpr uint8_t kDataWaiting = 0x80;
constexpr uint8_t kRoom = 0x40;

class Pc {
 public:
  explicit Pc(card::Card& card) : card_(card) {}

  bool spent() const { return accesses_ >= kAccesses; }
  uint8_t in(uint8_t offset) {
    ++accesses_;
    const uint8_t v = card_.in(offset);
    digest_ = digest_ * 31 + v;
    return v;
  }
  void out(uint8_t offset, uint8_t v) {
    ++accesses_;
    card_.out(offset, v);
  }
  // Polls a register's status for a bit, as the PC's routines do; false when it never came.
  bool wait(int reg, uint8_t bit, int polls = kPolls) {
    for (int n = 0; n < polls; ++n)
      if (in(static_cast<uint8_t>(reg * 2)) & bit) return true;
    return false;
  }
  uint64_t digest() const { return digest_; }

 private:
  card::Card& card_;
  int accesses_ = 0;
  uint64_t digest_ = 0;
};

// ZEMBRIN's reset: registers cleared with the coprocessor held, released; held again and
// released; every flag clear, then I and J. Then the banner up to its NUL, acknowledged.
std::optional<std::string> reset_for_banner(Pc& pc) {
  for (const uint8_t v : {0xE0, 0x60, 0x7F, 0xA0, 0x20, 0x7F, 0x86}) pc.out(0, v);
  std::string banner;
  for (;;) {
    if (!pc.wait(0, kDataWaiting, 12000)) return std::nullopt;
    const uint8_t c = pc.in(1);
    if (c == 0) break;
    banner += static_cast<char>(c);
    if (banner.size() > 1024) return std::nullopt;
  }
  if (!pc.wait(1, kRoom)) return std::nullopt;
  pc.out(3, 0);
  return banner;
}

// Clears the card's memory where anything is left: only those parts are written, since a
// write makes the CPU decode its words again.
void clear_memory(card::Card& card, const std::vector<uint8_t>& zeros) {
  constexpr size_t kChunk = 1024;
  static std::vector<uint8_t> now(kRam);
  card.cpu().read_block(0, now.data(), now.size());
  for (size_t at = 0; at < kRam; at += kChunk)
    if (std::memcmp(now.data() + at, zeros.data(), kChunk) != 0)
      card.cpu().write_block(static_cast<uint32_t>(at), zeros.data(), kChunk);
}

// One operation from the input: bits 7-6 the kind, 5-3 a repeat count, 2-0 the port.
size_t step(Pc& pc, const uint8_t* data, size_t size, size_t i) {
  const uint8_t op = data[i++];
  const auto offset = static_cast<uint8_t>(op & 7);
  const int reg = offset >> 1;
  const uint8_t value = i < size ? data[i] : 0;
  switch (op >> 6) {
    case 0:  // plain reads
      for (int n = 0; n <= ((op >> 3) & 7); ++n) pc.in(offset);
      return i;
    case 1:  // a plain write
      pc.out(offset, value);
      return i + 1;
    case 2:  // bytes read as the PC reads them: each once its status shows it
      for (int n = 0; n <= ((op >> 3) & 7) && pc.wait(reg, kDataWaiting); ++n)
        pc.in(static_cast<uint8_t>(reg * 2 + 1));
      return i;
    default:  // a byte written once there is room
      if (pc.wait(reg, kRoom)) pc.out(static_cast<uint8_t>(reg * 2 + 1), value);
      return i + 1;
  }
}

}  // namespace

void fuzz_card_os(const uint8_t* data, size_t size) {
  // One card for every input, put back as at power on and then reset by the PC before each.
  static card::Card card(kRam);
  static const std::vector<uint8_t> zeros(kRam, 0);
  static const std::string clean = [] {
    // The card's OS on the interpreter: both back ends run it alike (cpu_backends holds the
    // translator to that), and a translator that goes on adding the OS's blocks input after
    // input would have libFuzzer look for a leak after nearly every one.
    card.cpu().set_backend(card::cpu::Backend::Interpreter);
    Pc pc(card);
    const auto banner = reset_for_banner(pc);
    if (!banner) broken("a new card gives no banner");
    return *banner;
  }();
  static Repeat repeat;
  uint64_t digest = 0;
  repeat.run(
      [&] {
        // As at power on: memory clear and the register part new (an empty register shows
        // the last byte read from it, which no reset clears).
        clear_memory(card, zeros);
        card.registers() = card::tube::Registers{};
        Pc pc(card);
        const auto before = reset_for_banner(pc);
        if (!before || *before != clean) broken("a reset does not bring the banner back");
        for (size_t i = 0; i < size && !pc.spent();) i = step(pc, data, size, i);
        Pc after(card);
        const auto banner = reset_for_banner(after);
        if (!banner) broken("after a reset the card gives no banner");
        if (*banner != clean) broken("after a reset the card gives another banner");
        digest = pc.digest();
      },
      [&] {
        Digest d;
        d.add("what the PC read", digest);
        return d;
      });
}

}  // namespace fuzz
