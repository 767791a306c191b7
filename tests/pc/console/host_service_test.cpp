// The console is served by the machine itself: a PC whose programs have pointed every vector
// elsewhere and only poll a port (a serve loop waiting on a card, a long transfer) still shows
// its screen, still obeys the prefix keys, and a piped run still ends. The test is the PC's
// program; the machine runs on a virtual clock that moves a microsecond per safe point.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "pc/console/plain_console.h"
#include "pc/console/terminal_console.h"
#include "pc/pc.h"

namespace pc {
namespace {

constexpr uint64_t kMs = 1'000'000;
constexpr uint64_t kLimitNs = 100 * kMs;  // what a user may wait for a redraw or a prefix key
constexpr uint16_t kNoCard = 0x300;

struct HostServiceTest : ::testing::Test {
  VirtualClock* clock = nullptr;  // made by boot_*, owned by the PC
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  std::string shown;
  std::unique_ptr<Pc> pc;

  void SetUp() override {
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    pc.reset();
    for (int* fd : {&in[0], &in[1], &out[0], &out[1]})
      if (*fd >= 0) close(std::exchange(*fd, -1));
  }
  void make_clock() { clock = new VirtualClock(VirtualClock{}.start_local(), 1000); }
  void boot_terminal() {
    make_clock();
    pc = std::make_unique<Pc>(std::unique_ptr<Clock>(clock),
                              std::make_unique<TerminalConsole>(TerminalConsole::Io{
                                  in[0], out[1], [this] { return clock->now_ns(); }}));
  }
  void boot_plain() {
    close(in[1]);
    in[1] = -1;
    make_clock();
    pc = std::make_unique<Pc>(
        std::unique_ptr<Clock>(clock),
        std::make_unique<PlainConsole>(
            PlainConsole::Io{in[0], stdout, stderr, [this] { return clock->now_ns(); }}, false));
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(in[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What a hostile coprocessor program can do with OSWORD 6: every vector but the client
  // interrupt's and the signature's points at nothing the BIOS or DOS serves.
  void repoint_vectors() {
    for (int n = 0; n < 256; ++n)
      if (n != 0x64 && n != 0x65) pc->machine().set_vector(static_cast<uint8_t>(n), {0x9000, 0});
  }
  // Polls a port for `ns` of machine time, calling `each` between polls; the machine time at
  // which the PC was switched off, or nothing.
  std::optional<uint64_t> spin(
      uint64_t ns, const std::function<void()>& each = [] {}) {
    const uint64_t end = clock->now_ns() + ns;
    try {
      while (clock->now_ns() < end) {
        pc->machine().in(kNoCard);
        each();
      }
    } catch (const PowerOff&) {
      return clock->now_ns();
    }
    return std::nullopt;
  }
  void read_shown() {
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) shown.append(buf, size_t(n));
  }
  // Text in the top row of the text memory, as a program or a coprocessor writes it there.
  void put_text(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      pc->machine().mem().write8(0xB800, static_cast<uint16_t>(i * 2), uint8_t(text[i]));
  }
};

// Ctrl+] q powers the PC off within the limit, also behind an Escape typed just before it and
// behind more keys than the PC would ever take.
TEST_F(HostServiceTest, PrefixQuitEndsAPcWhoseVectorsPointElsewhere) {
  const std::string cases[] = {"\x1dq", "\x1b\x1dq", std::string(5000, 'a') + "\x1dq"};
  for (const std::string& keys : cases) {
    boot_terminal();
    repoint_vectors();
    type(keys);
    const uint64_t typed = clock->now_ns();
    const auto off = spin(10'000 * kMs);
    ASSERT_TRUE(off.has_value()) << keys.size() << " bytes";
    EXPECT_LE(*off - typed, kLimitNs) << keys.size() << " bytes";
    pc.reset();
  }
}

// What the PC's text memory shows reaches the terminal within the limit, however long the
// PC goes on without calling the BIOS.
TEST_F(HostServiceTest, TheScreenIsRedrawnDuringALongTransfer) {
  boot_terminal();
  repoint_vectors();
  uint64_t written_at = 0, polls = 0, worst = 0;
  int pieces = 0;
  std::string want;  // the text last written, until the terminal has shown it
  spin(1000 * kMs, [&] {
    const uint64_t now = clock->now_ns();
    if (!want.empty()) {
      if (++polls % 1000 != 0) return;  // a look every millisecond
      read_shown();
      if (shown.find(want) == std::string::npos) return;
      worst = std::max(worst, now - written_at);
      want.clear();
    }
    if (now - written_at < 50 * kMs) return;
    // Each piece changes every cell it covers, so the terminal is sent all of it.
    want = std::string(8, static_cast<char>('A' + pieces++));
    put_text(want);
    written_at = now;
  });
  EXPECT_GE(pieces, 15);
  EXPECT_TRUE(want.empty() || clock->now_ns() - written_at <= kLimitNs) << want;
  EXPECT_LE(worst, kLimitNs);
}

// A piped run ends once its input has closed and nothing moves, also when the PC no longer
// calls the BIOS and keys wait that it will never take; a PC that works goes on.
TEST_F(HostServiceTest, APipedRunEndsOnceNothingMovesAfterItsInput) {
  for (const bool key_in_buffer : {false, true}) {
    SCOPED_TRACE(key_in_buffer ? "a key left in the BIOS's buffer" : "keys still in the pipe");
    TearDown();
    SetUp();
    type("typed ahead\r");
    boot_plain();
    if (key_in_buffer) pc->bios().keyboard().push(0x1E, 'a');
    repoint_vectors();
    const uint64_t start = clock->now_ns();
    const auto off = spin(10'000 * kMs);
    ASSERT_TRUE(off.has_value());
    EXPECT_LE(*off - start, Keyboard::kStillAfterInputNs + kLimitNs);
  }
}

TEST_F(HostServiceTest, APipedRunGoesOnWhileTheMachineWorks) {
  boot_plain();
  repoint_vectors();
  EXPECT_FALSE(spin(10'000 * kMs, [&] { pc->machine().note_activity(); }).has_value());
}

}  // namespace
}  // namespace pc
