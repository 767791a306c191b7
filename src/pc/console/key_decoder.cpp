/*
 * Runs a state machine over terminal input, one byte at a time. feed() first settles a sequence
 * that has timed out, then gives each byte to byte(), which passes finished sequences to
 * csi_final() or ss3_final(). The state, the collected parameters and a partial UTF-8 character
 * are kept between calls, so a sequence may be split over several reads. When no more bytes come,
 * the caller has to call settle() once deadline() is reached, or a lone Esc stays pending.
 */
#include "pc/console/key_decoder.h"

#include <array>

#include "pc/console/cp437.h"

namespace pc {

namespace {

constexpr uint8_t kEsc = 0x1B;
// A field takes no more digits once it reaches this limit, so it can grow to 10485759 at most,
// well within an int.
constexpr int kMaxNumber = 1 << 20;

// The fields of a parameter string "a;b:c;d", each the number before any ':' sub-field.
std::vector<int> fields(std::string_view p) {
  // Starting with one zero field means p[0] exists even for an empty string. "97:65;5" gives {97,
  // 5}.
  std::vector<int> out{0};
  bool sub = false;
  for (const char c : p) {
    if (c == ';') {
      out.push_back(0);
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub && out.back() < kMaxNumber) {
      out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint8_t modifiers(const std::vector<int>& f, size_t at) {
  // A missing parameter, 0 and 1 all mean no modifiers. A 6 leaves bits 5, which is Shift and
  // Ctrl.
  if (at >= f.size() || f[at] < 2) return 0;
  const int bits = f[at] - 1;
  uint8_t mods = 0;
  if (bits & 1) mods |= kModShift;
  if (bits & (2 | 8)) mods |= kModAlt;
  if (bits & 4) mods |= kModCtrl;
  return mods;
}

void emit(std::optional<Key> k, std::vector<Key>& out) {
  if (k) out.push_back(*k);
}

void codepoint_key(int cp, uint8_t mods, std::vector<Key>& out) {
  switch (cp) {
    case 8:
    case 127:
      out.push_back(special_key(Special::Backspace, mods));
      return;
    case 9:
      out.push_back(special_key(Special::Tab, mods));
      return;
    case 13:
      out.push_back(special_key(Special::Return, mods));
      return;
    case 27:
      out.push_back(special_key(Special::Esc, mods));
      return;
    default:
      break;
  }
  if (cp < 0x80) {
    emit(char_key(static_cast<uint8_t>(cp), mods), out);
  } else if (const auto code = cp437::from_unicode(static_cast<char32_t>(cp))) {
    // A character found in code page 437 goes out with scan code 0; one that has no code there
    // gives no key.
    out.push_back(Key{0, *code, mods});
  }
}

// CSI <n>~ key numbers.
std::optional<Special> tilde_key(int n) {
  struct Entry {
    int n;
    Special key;
  };
  // Home and End each answer to two numbers, and the numbering has gaps (no 9, 10 or 16), so the
  // keys are looked up instead of computed.
  static constexpr std::array<Entry, 18> kTilde = {{
      {1, Special::Home},
      {2, Special::Ins},
      {3, Special::Del},
      {4, Special::End},
      {5, Special::PgUp},
      {6, Special::PgDn},
      {7, Special::Home},
      {8, Special::End},
      {11, Special::F1},
      {12, Special::F2},
      {13, Special::F3},
      {14, Special::F4},
      {15, Special::F5},
      {17, Special::F6},
      {18, Special::F7},
      {19, Special::F8},
      {20, Special::F9},
      {21, Special::F10},
  }};
  for (const Entry& e : kTilde)
    if (e.n == n) return e.key;
  return std::nullopt;
}

// Final bytes shared by the CSI and SS3 forms.
std::optional<Special> letter_key(uint8_t f) {
  switch (f) {
    case 'A':
      return Special::Up;
    case 'B':
      return Special::Down;
    case 'C':
      return Special::Right;
    case 'D':
      return Special::Left;
    case 'H':
      return Special::Home;
    case 'F':
      return Special::End;
    case 'P':
      return Special::F1;
    case 'Q':
      return Special::F2;
    case 'R':
      return Special::F3;
    case 'S':
      return Special::F4;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<uint64_t> KeyDecoder::deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  // The wait counts from the last byte received, not from the Esc that opened the sequence.
  return since_ + kEscWaitNs;
}

void KeyDecoder::settle(uint64_t now_ns, std::vector<Key>& out) {
  // After the wait every unfinished state returns to Ground, so a partial UTF-8 character is
  // dropped without a key.
  if (state_ == State::Ground || now_ns < since_ + kEscWaitNs) return;
  // What was typed so far stands on its own: Esc, or Alt with '[' or 'O'.
  if (state_ == State::Esc) out.push_back(special_key(Special::Esc, 0));
  // Once parameters have arrived this was a sequence and not typing: Esc, '[', '1' and then
  // silence give no key.
  if (state_ == State::Csi && params_.empty()) emit(char_key('[', kModAlt), out);
  if (state_ == State::Ss3 && params_.empty()) emit(char_key('O', kModAlt), out);
  state_ = State::Ground;
}

void KeyDecoder::feed(std::string_view bytes, uint64_t now_ns, std::vector<Key>& out) {
  // This has to come before the new bytes: if an Esc has already waited 50 ms, it becomes a key of
  // its own and a '[' arriving now is plain text.
  settle(now_ns, out);
  for (const char c : bytes) {
    since_ = now_ns;
    byte(static_cast<uint8_t>(c), out);
  }
}

void KeyDecoder::ground(uint8_t b, std::vector<Key>& out) {
  state_ = State::Ground;
  if (b == kEsc) {
    state_ = State::Esc;
  } else if (b < 0x80) {
    emit(char_key(b), out);
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::Utf8;
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits: C3h leaves
    // one byte to come and, masked with 1Fh, a value of 3.
    utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    cp_ = b & (0x3F >> utf8_left_);
  }
  // Stray continuation bytes and invalid lead bytes are dropped.
}

void KeyDecoder::byte(uint8_t b, std::vector<Key>& out) {
  switch (state_) {
    case State::Ground:
      ground(b, out);
      return;
    case State::Esc:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
        params_.clear();
      } else if (b == kEsc) {
        // The state stays Esc, so the second Esc can still open a sequence or act as Alt.
        out.push_back(special_key(Special::Esc, 0));
      } else if (b == kPrefixByte) {
        out.push_back(special_key(Special::Esc, 0));
        ground(b, out);
      } else if (b < 0x80) {
        state_ = State::Ground;
        emit(char_key(b, kModAlt), out);
      } else {
        out.push_back(special_key(Special::Esc, 0));
        ground(b, out);
      }
      return;
    case State::Csi:
      if (b >= 0x20 && b <= 0x3F) {
        params_.push_back(static_cast<char>(b));
        // The 33rd parameter byte switches to Skip, which swallows the rest up to the final byte
        // so that the tail is not typed as text.
        if (params_.size() > kMaxParams) state_ = State::Skip;
      } else if (b >= 0x40 && b <= 0x7E) {
        // Esc [ [ opens the Linux console's form of F1 to F5, where one more byte, A to E, names
        // the key.
        state_ = b == '[' && params_.empty() ? State::LinuxFn : State::Ground;
        if (state_ == State::Ground) csi_final(b, out);
      } else {
        ground(b, out);  // a broken sequence: what follows is typed afresh
      }
      return;
    case State::Ss3:
      if ((b >= '0' && b <= '9') || b == ';') {
        params_.push_back(static_cast<char>(b));
        if (params_.size() > kMaxParams) state_ = State::Skip;
      } else if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Ground;
        ss3_final(b, out);
      } else {
        ground(b, out);
      }
      return;
    case State::LinuxFn:
      state_ = State::Ground;
      // Relies on F1 to F5 being consecutive in Special: 'C' is F1 + 2, which is F3.
      if (b >= 'A' && b <= 'E')
        out.push_back(special_key(static_cast<Special>(int(Special::F1) + (b - 'A')), 0));
      return;
    case State::Skip:
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Ground;
      } else if (b < 0x20 || b > 0x7E) {
        ground(b, out);
      }
      return;
    case State::Utf8:
      // The unfinished character is dropped, but the byte that broke it off is decoded afresh.
      if (b < 0x80 || b > 0xBF) {
        ground(b, out);
        return;
      }
      // Each continuation byte adds six bits: C3h A9h gives (3 << 6) | 29h = E9h.
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--utf8_left_ == 0) {
        state_ = State::Ground;
        codepoint_key(static_cast<int>(cp_), 0, out);
      }
      return;
  }
}

void KeyDecoder::csi_final(uint8_t f, std::vector<Key>& out) const {
  // Private forms (mouse reports, answers to queries) and intermediates are not keys.
  for (const char c : params_)
    if (c < '0' || c > ';') return;
  const std::vector<int> p = fields(params_);
  if (f == '~') {
    if (p[0] == 27) {  // modifyOtherKeys: CSI 27;<mod>;<code>~
      // CSI 27;5;13~ has modifier bits 4 and code 13, so it is Ctrl+Return.
      if (p.size() >= 3) codepoint_key(p[2], modifiers(p, 1), out);
    } else if (const auto k = tilde_key(p[0])) {
      out.push_back(special_key(*k, modifiers(p, 1)));
    }
  } else if (f == 'u') {
    codepoint_key(p[0], modifiers(p, 1), out);
  } else if (f == 'Z') {
    // Shift is part of this final byte's meaning, so it is set even when no modifier parameter
    // comes.
    out.push_back(special_key(Special::Tab, kModShift | modifiers(p, 1)));
  } else if (const auto k = letter_key(f)) {
    out.push_back(special_key(*k, modifiers(p, 1)));
  }
}

void KeyDecoder::ss3_final(uint8_t f, std::vector<Key>& out) const {
  const std::vector<int> p = fields(params_);
  // The modifier is the last field here, so Esc O 5 P and Esc O 1;5 P both give Ctrl+F1.
  const uint8_t mods = modifiers(p, p.size() - 1);
  if (const auto k = letter_key(f)) {
    out.push_back(special_key(*k, mods));
    return;
  }
  // The keypad in application mode.
  static constexpr std::string_view kKeypad = "pqrstuvwxynkmjo";
  // Matches kKeypad index for index: 'k' is at 11, and so is '+'. The two strings must change
  // together.
  static constexpr std::string_view kTyped = "0123456789.+-*/";
  if (f == 'M') {
    out.push_back(special_key(Special::Return, mods));
  } else if (f == 'X') {
    emit(char_key('='), out);
  } else if (const size_t at = kKeypad.find(static_cast<char>(f)); at != kKeypad.npos) {
    emit(keypad_key(static_cast<uint8_t>(kTyped[at])), out);
  }
}

}  // namespace pc
