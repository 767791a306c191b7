// PC key codes as INT 16h 00h gives them (scan code and character) for the keys a host can
// send, on the US layout, with the Shift, Ctrl and Alt keys held for each.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// Modifiers as the BIOS shift state shows them.
constexpr uint8_t kModShift = 0x02;  // left Shift
constexpr uint8_t kModCtrl = 0x04;
constexpr uint8_t kModAlt = 0x08;

struct Key {
  uint8_t scan = 0;
  uint8_t ch = 0;
  uint8_t mods = 0;
  bool operator==(const Key&) const = default;
};

enum class Special : uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  Tab,
  Backspace,
  Return,
  Esc,
};

// The key for a special key with the given modifiers.
Key special_key(Special k, uint8_t mods);
// The key that types this character (00h-7Fh); with Ctrl or Alt as extra modifiers. Empty when
// the PC keyboard has no such combination.
std::optional<Key> char_key(uint8_t c, uint8_t mods = 0);
// A keypad key typed with Num Lock on: '0'-'9', '.', '+', '-', '*', '/'.
std::optional<Key> keypad_key(uint8_t c);

}  // namespace pc
