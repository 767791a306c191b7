/*
 * Switches the host terminal between its own settings and raw mode on the alternate screen. enter
 * stores the descriptors and both sets of modes in g_saved and hooks the signals, then take_over
 * applies them; leave, the signal handlers and the exit hook go back through restore. g_saved
 * belongs to the process, not to a Terminal, so only one Terminal should be entered at a time.
 */
#include "pc/console/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

// The alternate screen, then modifyOtherKeys level 2 so that keys such as Ctrl+Esc arrive.
constexpr char kEnter[] = "\x1b[?1049h\x1b[>4;2m\x1b[0m\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[>4m\x1b[?1049l";

// What the signal handlers need, kept where they can reach it without locks.
struct Saved {
  int in_fd = -1;
  int out_fd = -1;
  termios cooked{};
  termios raw{};
  std::atomic<bool> owned{false};   // the console wants the terminal
  std::atomic<bool> active{false};  // the terminal is in our modes now
  std::atomic<bool> changed{false};
};
Saved g_saved;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Carries on after a partial write or an interrupting signal; on another error the rest is
// dropped.
void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void restore() {
  // The first caller does the work; a later one, such as the exit hook after leave, finds the flag
  // cleared and returns.
  if (!g_saved.active.exchange(false)) return;
  write_all(g_saved.out_fd, kLeave, sizeof kLeave - 1);
  // TCSADRAIN lets the leave sequence go out before the modes change.
  tcsetattr(g_saved.in_fd, TCSADRAIN, &g_saved.cooked);
}

void take_over() {
  if (!g_saved.owned || g_saved.active.exchange(true)) return;
  tcsetattr(g_saved.in_fd, TCSADRAIN, &g_saved.raw);
  write_all(g_saved.out_fd, kEnter, sizeof kEnter - 1);
  // Entering cleared the screen, so the owner has to draw it afresh.
  g_saved.changed = true;
}

void on_end(int sig) {
  const int saved_errno = errno;
  restore();
  // With the default action back, the raised signal ends the process, and its parent sees the real
  // cause.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  errno = saved_errno;
}

void on_stop(int) {
  const int saved_errno = errno;
  restore();
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  // Running again.
  std::signal(SIGTSTP, on_stop);
  take_over();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  take_over();
  errno = saved_errno;
}

void on_resize(int) {
  g_saved.changed = true;
}

void at_exit() {
  restore();
}

}  // namespace

Terminal::Terminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

Terminal::~Terminal() {
  leave();
}

bool Terminal::enter() {
  termios t{};
  if (active_ || tcgetattr(in_fd_, &t) != 0) return false;
  g_saved.in_fd = in_fd_;
  g_saved.out_fd = out_fd_;
  g_saved.cooked = t;
  // Raw: every key comes through, Ctrl+C and Ctrl+Z included, since the PC owns them.
  cfmakeraw(&t);
  // cfmakeraw turns output processing off; with it back on, "\n" still goes out as CR LF.
  t.c_oflag |= OPOST | ONLCR;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  g_saved.raw = t;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    for (const int sig : kEndSignals) std::signal(sig, on_end);
    std::signal(SIGTSTP, on_stop);
    std::signal(SIGCONT, on_continue);
    std::signal(SIGWINCH, on_resize);
    std::atexit(at_exit);
  }
  // Must be set first, as take_over does nothing without it.
  g_saved.owned = true;
  take_over();
  active_ = true;
  return true;
}

void Terminal::leave() {
  if (!active_) return;
  active_ = false;
  // Cleared before restore, so that a SIGCONT arriving in between cannot take the terminal over
  // again.
  g_saved.owned = false;
  restore();
}

void Terminal::write(std::string_view bytes) const {
  write_all(out_fd_, bytes.data(), bytes.size());
}

bool Terminal::size(int& rows, int& cols) const {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

bool Terminal::take_changed() {
  // Reading and clearing in one step keeps a resize that arrives meanwhile from being lost.
  return g_saved.changed.exchange(false);
}

}  // namespace pc
