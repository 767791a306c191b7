/*
 * Joins the host terminal to the PC, keys one way and frames the other. Input bytes go through
 * decoder_ to deliver, which picks out prefix commands and queues the rest in pending_;
 * feed_keyboard moves them on as the BIOS keyboard accepts them. Output goes through refresh,
 * which sends what the renderer says has changed, at a limited rate. start comes first, since it
 * takes the terminal over and finds its size; after power_off, poll and refresh do nothing.
 */
#include "pc/console/terminal_console.h"

#include <csignal>

namespace pc {

const char* const TerminalConsole::kPrefixHelp =
    "Keys a terminal cannot send come through the prefix key Ctrl+]: Ctrl+] Esc (or e) is "
    "Ctrl+Esc; Ctrl+] s (or space) presses Shift on its own (releases paged output); "
    "Ctrl+] q powers the PC off; Ctrl+] z suspends vantrel; Ctrl+] Ctrl+] types Ctrl+].";

TerminalConsole::TerminalConsole(Io io) : io_(std::move(io)), terminal_(io_.in_fd, io_.out_fd) {}

bool TerminalConsole::start() {
  if (!terminal_.enter()) return false;
  // Taking over set the changed flag; it can be dropped here, as the renderer's first frame draws
  // everything anyway.
  terminal_.take_changed();
  if (!terminal_.size(rows_, cols_)) {
    rows_ = TextScreen::kRows;
    cols_ = TextScreen::kColumns;
  }
  return true;
}

void TerminalConsole::con_write(int /*handle*/, std::string_view bytes) {
  draw(bytes);
  refresh(false);
}

void TerminalConsole::poll() {
  if (off_) return;
  const uint64_t now = io_.now();
  // Polls come often, so the host is asked for input at most once a millisecond from here.
  if (now - last_input_ >= kInputCheckNs) {
    last_input_ = now;
    read_input(0);
  }
  refresh(false);
}

uint64_t TerminalConsole::frame_wait(uint64_t now) const {
  // A frame drawn 10,000,000 ns ago leaves 6,666,667 ns to wait; before the first frame there is
  // no wait.
  return drawn_ && now - last_frame_ < kFrameNs ? kFrameNs - (now - last_frame_) : 0;
}

bool TerminalConsole::wait_input(uint64_t ns) {
  if (off_) return !ended_;
  refresh(false);
  const uint64_t now = io_.now();
  // Come back in time for a frame held back by the rate limit and for a waiting Esc.
  if (const uint64_t f = frame_wait(now); f != 0) ns = std::min(ns, f);
  // A deadline already past gives 0; the unsigned subtraction would otherwise wrap to a huge wait.
  if (const auto d = decoder_.deadline()) ns = std::min(ns, *d > now ? *d - now : 0);
  read_input(ns);
  refresh(false);
  // Keys still queued count as input even after the host's input has ended.
  return !ended_ || !pending_.empty();
}

void TerminalConsole::read_input(uint64_t wait_ns) {
  std::vector<Key> keys;
  if (!ended_) {
    std::string bytes;
    const ReadResult got = read_host(io_.in_fd, wait_ns, bytes, 4096);
    if (got == ReadResult::Ended) ended_ = true;
    decoder_.feed(bytes, io_.now(), keys);
  }
  decoder_.settle(io_.now(), keys);
  for (const Key& k : keys) deliver(k);
  feed_keyboard();
}

void TerminalConsole::deliver(const Key& k) {
  if (prefix_) {
    // Cleared first, so the prefix covers exactly one key, even an unknown one.
    prefix_ = false;
    prefix_command(k);
  } else if (k == kPrefix) {
    prefix_ = true;
  } else {
    queue(k);
  }
}

void TerminalConsole::queue(const Key& k) {
  if (pending_.size() < kMaxPending)
    pending_.push_back(k);
  else
    bell_ = true;
}

void TerminalConsole::prefix_command(const Key& k) {
  if (k == kPrefix) {
    queue(k);
    return;
  }
  switch (k.ch) {
    case 0x1B:
    case 'e':
    case 'E':
      queue(Key{0x01, 0x1B, kModCtrl});
      return;
    case 's':
    case 'S':
    case ' ':
      if (attached()) bios().keyboard().press_shift();
      return;
    case 'q':
    case 'Q':
      if (attached()) bios().machine().power_off(0);
      return;
    case 'z':
    case 'Z':
      std::raise(SIGTSTP);
      return;
    default:
      bell_ = true;
  }
}

void TerminalConsole::feed_keyboard() {
  if (!attached()) return;
  Keyboard& kb = bios().keyboard();
  // A refused key stays at the front and is tried again on the next call, which keeps the keys in
  // order.
  while (!pending_.empty() &&
         kb.push(pending_.front().scan, pending_.front().ch, pending_.front().mods))
    pending_.pop_front();
}

void TerminalConsole::refresh(bool now_or_never) {
  if (!attached() || off_) return;
  const uint64_t now = io_.now();
  // Returning here leaves bell_ and the changed flag set, so a later call still acts on them.
  if (!now_or_never && frame_wait(now) != 0) return;
  if (terminal_.take_changed()) {
    if (!terminal_.size(rows_, cols_)) {
      rows_ = TextScreen::kRows;
      cols_ = TextScreen::kColumns;
    }
    renderer_.invalidate();
  }
  std::string out = renderer_.frame(screen(), rows_, cols_);
  if (bell_) out += "\a";
  bell_ = false;
  if (out.empty()) return;
  terminal_.write(out);
  last_frame_ = now;
  drawn_ = true;
}

void TerminalConsole::power_off(int /*status*/) {
  if (off_) return;
  // Has to come before off_ is set, since refresh then returns at once.
  refresh(true);
  dump_screen();
  off_ = true;
  // Leaves the alternate screen first, so that the text below lands on the user's normal one.
  terminal_.leave();
  // What the PC last showed stays readable in the terminal.
  if (attached()) terminal_.write(screen_text(screen(), false));
}

}  // namespace pc
