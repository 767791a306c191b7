// Turns the bytes a terminal sends into PC key presses: plain characters, UTF-8, Alt as an Esc
// prefix, and xterm's sequences for the special keys with their modifiers (CSI and SS3 forms,
// CSI 1;<mod>P, CSI <n>;<mod>~, CSI u and modifyOtherKeys). A lone Esc is an Esc once a short
// wait has passed with nothing after it; unknown or broken sequences are dropped. Ctrl+] is
// the console's prefix key and always stands on its own: an Esc just before it is an Esc,
// never Alt for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console/keys.h"

namespace pc {

class KeyDecoder {
 public:
  // How long an Esc waits for the rest of a sequence.
  static constexpr uint64_t kEscWaitNs = 50'000'000;
  // The byte of Ctrl+].
  static constexpr uint8_t kPrefixByte = 0x1D;

  // Bytes read at host time `now_ns`; the keys they complete are appended to `out`.
  void feed(std::string_view bytes, uint64_t now_ns, std::vector<Key>& out);
  // Settles a sequence that has waited long enough (a lone Esc becomes the Esc key).
  void settle(uint64_t now_ns, std::vector<Key>& out);
  // When settle() will next have something to do.
  std::optional<uint64_t> deadline() const;

 private:
  enum class State { Ground, Esc, Csi, Ss3, LinuxFn, Skip, Utf8 };
  static constexpr size_t kMaxParams = 32;

  void byte(uint8_t b, std::vector<Key>& out);
  void csi_final(uint8_t f, std::vector<Key>& out) const;
  void ss3_final(uint8_t f, std::vector<Key>& out) const;
  void ground(uint8_t b, std::vector<Key>& out);

  State state_ = State::Ground;
  std::string params_;
  uint64_t since_ = 0;
  char32_t cp_ = 0;
  int utf8_left_ = 0;
};

}  // namespace pc
