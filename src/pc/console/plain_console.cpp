/*
 * Connects the PC to plain host streams. Output goes to the host stream and is then drawn on the
 * PC screen, with the optional echo told before and after. Input is read into pending_, from which
 * feed_keyboard() hands keys to the BIOS keyboard as it empties. poll() reads without waiting and
 * wait_input() may wait, but both work on the same pending bytes and end flag.
 */
#include "pc/console/plain_console.h"

#include "pc/console/keys.h"

namespace pc {

namespace {
Key byte_key(uint8_t b) {
  if (b == '\n') return special_key(Special::Return, 0);
  if (b >= 0x80) return Key{0, b, 0};
  // Without modifiers char_key() is empty only from 80h up, and those bytes have already returned.
  return *char_key(b);
}
}  // namespace

PlainConsole::PlainConsole(Io io, bool echo) : io_(std::move(io)) {
  if (echo)
    echo_.emplace([this] { return screen(); },
                  [this](std::string_view s) {
                    std::fwrite(s.data(), 1, s.size(), io_.out);
                    std::fflush(io_.out);
                  });
}

void PlainConsole::con_write(int handle, std::string_view bytes) {
  const bool to_out = handle != 2;
  if (echo_ && to_out) echo_->before_output();
  std::FILE* f = to_out ? io_.out : io_.err;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  draw(bytes);
  if (echo_ && to_out && attached()) {
    const Video& v = bios().video();
    // The row is in the high byte and the column in the low one: 0A05h is row 10, column 5. It is
    // read after draw(), so it is where the text ended.
    const uint16_t pos = v.cursor(v.active_page());
    echo_->after_output(bytes, pos >> 8, pos & 0xFF);
  }
}

void PlainConsole::poll() {
  feed_keyboard(false);
  // The input is read on while keys wait in the buffer, so that its end is seen also when no
  // program takes them.
  if (!attached() || ended_) return;
  const uint64_t now = io_.now();
  // Zero stands for no check yet, so the first poll reads at once.
  if (now - last_check_ < kInputCheckNs && last_check_ != 0) return;
  last_check_ = now;
  read_input(0);
  feed_keyboard(false);
}

bool PlainConsole::wait_input(uint64_t ns) {
  if (!attached()) return false;
  // Bytes already read go first, so there is no wait on the host while a key is at hand.
  feed_keyboard(true);
  Keyboard& kb = bios().keyboard();
  if (!kb.empty()) return true;
  read_input(ns);
  feed_keyboard(true);
  // A wait that brings no key still returns true while more input may come.
  return !kb.empty() || !input_ended();
}

void PlainConsole::read_input(uint64_t wait_ns) {
  if (ended_ || pending_.size() - pending_at_ >= kMaxPending) return;
  // Taken bytes are removed first, so the read limit counts only those still waiting.
  pending_.erase(0, pending_at_);
  pending_at_ = 0;
  if (read_host(io_.in_fd, wait_ns, pending_, kMaxPending - pending_.size()) == ReadResult::Ended)
    ended_ = true;
}

void PlainConsole::feed_keyboard(bool waiting) {
  if (!attached()) return;
  Keyboard& kb = bios().keyboard();
  // Outside a wait, keys are held back until empty_polls() reaches kTypingPolls.
  if (!kb.empty() || (!waiting && kb.empty_polls() < kTypingPolls)) return;
  while (pending_at_ < pending_.size() && kb.empty()) {
    const auto b = static_cast<uint8_t>(pending_[pending_at_++]);
    // CR LF is one Return, as a DOS text file means it.
    if (after_cr_ && b == '\n') {
      after_cr_ = false;
      continue;
    }
    // Kept between calls, so a CR and LF that arrive in separate reads still make one Return.
    after_cr_ = b == '\r';
    const Key k = byte_key(b);
    kb.push(k.scan, k.ch, k.mods);
  }
}

void PlainConsole::power_off(int /*status*/) {
  if (echo_) echo_->finish();
  dump_screen();
  std::fflush(io_.out);
  std::fflush(io_.err);
}

void PlainConsole::text_drawn(uint8_t row, uint8_t col, uint16_t /*cells*/) {
  if (echoing()) echo_->drawn(row, col);
}

void PlainConsole::cursor_moved(uint8_t row, uint8_t /*col*/) {
  if (echoing()) echo_->cursor_moved(row);
}

void PlainConsole::scrolling(uint8_t top, uint8_t bottom) {
  if (echoing()) echo_->scrolling(top, bottom);
}

void PlainConsole::mode_setting() {
  // The echo is finished before the dump, while the old screen is still there.
  if (echo_) echo_->finish();
  ConsoleBase::mode_setting();
}

}  // namespace pc
