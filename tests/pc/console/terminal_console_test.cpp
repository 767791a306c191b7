// The terminal console on a pseudo-terminal, with the host clock injected.
#include "pc/console/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "pc/pc.h"

namespace pc {
namespace {

struct TerminalTest : ::testing::Test {
  int master = -1;
  int slave = -1;
  uint64_t now = 1'000'000'000;
  TerminalConsole* console = nullptr;
  std::unique_ptr<Pc> pc;
  termios before{};

  void SetUp() override {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    fcntl(master, F_SETFL, O_NONBLOCK);
    tcgetattr(slave, &before);
    auto c = std::make_unique<TerminalConsole>(
        TerminalConsole::Io{slave, slave, [this] { return now; }});
    console = c.get();
    ASSERT_TRUE(console->start());
    pc = std::make_unique<Pc>(std::make_unique<VirtualClock>(), std::move(c));
  }
  void TearDown() override {
    pc.reset();
    close(slave);
    close(master);
  }
  std::string shown;
  // Reads what the console wrote until `text` has come (after `from`); the pty passes bytes on
  // asynchronously, so this waits for them, a bounded number of times.
  size_t wait_shown(const std::string& text, size_t from = 0) {
    for (int tries = 0; tries < 50; ++tries) {
      if (const size_t at = shown.find(text, from); at != std::string::npos) return at;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) shown.append(buf, static_cast<size_t>(n));
    }
    return std::string::npos;
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    tcdrain(master);
  }
  // Lets host time pass and the console look at its input.
  void tick(uint64_t ns = TerminalConsole::kFrameNs) {
    now += ns;
    console->poll();
  }
  // Typed bytes reach the slave side asynchronously: look until keys arrive, a bounded number
  // of times.
  void settle_input() {
    for (int i = 0; i < 1000 && pc->bios().keyboard().empty(); ++i) tick();
  }
  uint16_t key() {
    Regs r;
    r.ax = 0x0000;
    pc->machine().int86(0x16, r);
    return r.ax;
  }
  uint8_t shift() {
    Regs r;
    r.ax = 0x0200;
    pc->machine().int86(0x16, r);
    return r.al();
  }
};

TEST_F(TerminalTest, TakesTheTerminalAndGivesItBackWithTheLastScreen) {
  termios raw{};
  tcgetattr(slave, &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  console->con_write(1, "Hello, terminal");
  tick();
  EXPECT_NE(wait_shown("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(wait_shown("Hello,"), std::string::npos);
  EXPECT_NE(wait_shown("terminal"), std::string::npos);  // the blank between was there already

  console->power_off(0);
  const size_t leave = wait_shown("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_NE(wait_shown("Hello, terminal\r\n", leave), std::string::npos);
  termios restored{};
  tcgetattr(slave, &restored);
  EXPECT_EQ(restored.c_lflag, before.c_lflag);
}

TEST_F(TerminalTest, KeysArriveWithTheirModifiers) {
  type("\x1b[1;2Pa");
  settle_input();
  EXPECT_EQ(key(), 0x5400);
  EXPECT_EQ(shift() & kModShift, kModShift);
  EXPECT_EQ(key(), 0x1E61);
}

TEST_F(TerminalTest, LoneEscArrivesOnceTheWaitHasPassed) {
  type("\x1b");
  for (int i = 0; i < 100; ++i) tick(TerminalConsole::kInputCheckNs);  // 100 ms of looks
  settle_input();
  EXPECT_EQ(key(), 0x011B);
}

TEST_F(TerminalTest, PrefixKeyGivesWhatTheTerminalCannotSend) {
  type("\x1d\x1b");
  settle_input();
  EXPECT_EQ(key(), 0x011B);
  EXPECT_EQ(shift() & kModCtrl, kModCtrl);  // Ctrl+Esc
  type("\x1d\x1d");
  settle_input();
  EXPECT_EQ(key(), 0x1B1D);
}

TEST_F(TerminalTest, PrefixShiftReleasesAPageStop) {
  type("\x1ds");
  bool shifted = false;
  for (int i = 0; i < 1000 && !shifted; ++i) {
    tick();
    shifted = (shift() & kModShift) != 0;
  }
  EXPECT_TRUE(shifted);
  EXPECT_EQ(shift() & kModShift, 0);
}

TEST_F(TerminalTest, PrefixQuitPowersOff) {
  type("\x1dq");
  EXPECT_THROW(for (int i = 0; i < 1000; ++i) tick(), PowerOff);
}

TEST_F(TerminalTest, ResizeBelowTheScreenSaysSo) {
  winsize ws{};
  ws.ws_row = 20;
  ws.ws_col = 60;
  ioctl(master, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the foreground group
  raise(SIGWINCH);
  tick();
  EXPECT_NE(wait_shown("this terminal is 60x20"), std::string::npos);
}

}  // namespace
}  // namespace pc
