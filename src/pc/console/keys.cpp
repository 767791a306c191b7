#include "pc/console/keys.h"

#include <array>
#include <cstring>

namespace pc {

namespace {

// Scan codes of the printable characters 20h-7Eh; `shifted` when Shift types it.
struct Typed {
  uint8_t scan;
  bool shifted;
};
constexpr std::array<Typed, 95> kPrintable = {{
    {0x39, false}, {0x02, true},  {0x28, true},  {0x04, true},   // space ! " #
    {0x05, true},  {0x06, true},  {0x08, true},  {0x28, false},  // $ % & '
    {0x0A, true},  {0x0B, true},  {0x09, true},  {0x0D, true},   // ( ) * +
    {0x33, false}, {0x0C, false}, {0x34, false}, {0x35, false},  // , - . /
    {0x0B, false}, {0x02, false}, {0x03, false}, {0x04, false},  // 0 1 2 3
    {0x05, false}, {0x06, false}, {0x07, false}, {0x08, false},  // 4 5 6 7
    {0x09, false}, {0x0A, false}, {0x27, true},  {0x27, false},  // 8 9 : ;
    {0x33, true},  {0x0D, false}, {0x34, true},  {0x35, true},   // < = > ?
    {0x03, true},  {0x1E, true},  {0x30, true},  {0x2E, true},   // @ A B C
    {0x20, true},  {0x12, true},  {0x21, true},  {0x22, true},   // D E F G
    {0x23, true},  {0x17, true},  {0x24, true},  {0x25, true},   // H I J K
    {0x26, true},  {0x32, true},  {0x31, true},  {0x18, true},   // L M N O
    {0x19, true},  {0x10, true},  {0x13, true},  {0x1F, true},   // P Q R S
    {0x14, true},  {0x16, true},  {0x2F, true},  {0x11, true},   // T U V W
    {0x2D, true},  {0x15, true},  {0x2C, true},  {0x1A, false},  // X Y Z [
    {0x2B, false}, {0x1B, false}, {0x07, true},  {0x0C, true},   // \ ] ^ _
    {0x29, false}, {0x1E, false}, {0x30, false}, {0x2E, false},  // ` a b c
    {0x20, false}, {0x12, false}, {0x21, false}, {0x22, false},  // d e f g
    {0x23, false}, {0x17, false}, {0x24, false}, {0x25, false},  // h i j k
    {0x26, false}, {0x32, false}, {0x31, false}, {0x18, false},  // l m n o
    {0x19, false}, {0x10, false}, {0x13, false}, {0x1F, false},  // p q r s
    {0x14, false}, {0x16, false}, {0x2F, false}, {0x11, false},  // t u v w
    {0x2D, false}, {0x15, false}, {0x2C, false}, {0x1A, true},   // x y z {
    {0x2B, true},  {0x1B, true},  {0x29, true},                  // | } ~
}};

// Special keys: the key word plain, with Shift, with Ctrl and with Alt. Where the PC has no
// code of its own for a combination, the plain key comes with the modifier held.
struct Codes {
  uint16_t plain, shift, ctrl, alt;
};
constexpr std::array<Codes, 24> kSpecial = {{
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x4800, 0x4800, 0x4800, 0x4800},  // Up
    {0x5000, 0x5000, 0x5000, 0x5000},  // Down
    {0x4B00, 0x4B00, 0x7300, 0x4B00},  // Left
    {0x4D00, 0x4D00, 0x7400, 0x4D00},  // Right
    {0x4700, 0x4700, 0x7700, 0x4700},  // Home
    {0x4F00, 0x4F00, 0x7500, 0x4F00},  // End
    {0x4900, 0x4900, 0x8400, 0x4900},  // PgUp
    {0x5100, 0x5100, 0x7600, 0x5100},  // PgDn
    {0x5200, 0x5200, 0x5200, 0x5200},  // Ins
    {0x5300, 0x5300, 0x5300, 0x5300},  // Del
    {0x0F09, 0x0F00, 0x0F09, 0x0F09},  // Tab
    {0x0E08, 0x0E08, 0x0E7F, 0x0E08},  // Backspace
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C0D},  // Return
    {0x011B, 0x011B, 0x011B, 0x011B},  // Esc
}};

// Alt with the top-row digits 1-9, 0, then - and =.
constexpr uint8_t kAltDigitScan = 0x78;

Key word_key(uint16_t word, uint8_t mods) {
  return Key{static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word), mods};
}

bool letter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::optional<Key> control_key(uint8_t c, uint8_t mods) {
  switch (c) {
    case 0x08:
    case 0x7F:
      return special_key(Special::Backspace, mods);
    case 0x09:
      return special_key(Special::Tab, mods);
    case 0x0A:
      return special_key(Special::Return, mods | kModCtrl);
    case 0x0D:
      return special_key(Special::Return, mods);
    case 0x1B:
      return special_key(Special::Esc, mods);
    case 0x00:
      return word_key(0x0300, mods | kModCtrl);
    case 0x1C:
      return word_key(0x2B1C, mods | kModCtrl);
    case 0x1D:
      return word_key(0x1B1D, mods | kModCtrl);
    case 0x1E:
      return word_key(0x071E, mods | kModCtrl);
    case 0x1F:
      return word_key(0x0C1F, mods | kModCtrl);
    default:  // Ctrl+A to Ctrl+Z
      return Key{kPrintable['a' + c - 1 - 0x20].scan, c, static_cast<uint8_t>(mods | kModCtrl)};
  }
}

std::optional<Key> ctrl_printable(uint8_t c, uint8_t mods) {
  if (letter(c)) return Key{kPrintable[c - 0x20].scan, static_cast<uint8_t>(c & 0x1F), mods};
  switch (c) {
    case '2':
    case '@':
      return word_key(0x0300, mods);
    case '6':
    case '^':
      return word_key(0x071E, mods);
    case '-':
    case '_':
      return word_key(0x0C1F, mods);
    case '[':
    case '{':
      return word_key(0x1A1B, mods);
    case ']':
    case '}':
      return word_key(0x1B1D, mods);
    case '\\':
    case '|':
      return word_key(0x2B1C, mods);
    case ' ':
      return word_key(0x3920, mods);
    default:
      return std::nullopt;
  }
}

std::optional<Key> alt_printable(uint8_t c, uint8_t mods) {
  const uint8_t scan = kPrintable[c - 0x20].scan;
  if (c >= '1' && c <= '9') return Key{static_cast<uint8_t>(kAltDigitScan + c - '1'), 0, mods};
  if (c == '0') return Key{kAltDigitScan + 9, 0, mods};
  if (c == '-') return Key{kAltDigitScan + 10, 0, mods};
  if (c == '=') return Key{kAltDigitScan + 11, 0, mods};
  return Key{scan, 0, mods};
}

}  // namespace

Key special_key(Special k, uint8_t mods) {
  const Codes& c = kSpecial[static_cast<size_t>(k)];
  const uint16_t word = (mods & kModAlt)     ? c.alt
                        : (mods & kModCtrl)  ? c.ctrl
                        : (mods & kModShift) ? c.shift
                                             : c.plain;
  return word_key(word, mods);
}

std::optional<Key> char_key(uint8_t c, uint8_t mods) {
  if (c >= 0x80) return std::nullopt;
  if (c < 0x20 || c == 0x7F) return control_key(c, mods);
  if ((mods & kModShift) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  const Typed& t = kPrintable[c - 0x20];
  if (t.shifted) mods |= kModShift;
  if (mods & kModAlt) return alt_printable(c, mods);
  if (mods & kModCtrl) return ctrl_printable(c, mods);
  return Key{t.scan, c, mods};
}

std::optional<Key> keypad_key(uint8_t c) {
  static constexpr char kKeys[] = "0123456789.+-*/";
  static constexpr std::array<uint8_t, 15> kScans = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47,
                                                     0x48, 0x49, 0x53, 0x4E, 0x4A, 0x37, 0x35};
  const char* at = c != 0 ? std::strchr(kKeys, c) : nullptr;
  if (at == nullptr) return std::nullopt;
  return Key{kScans[static_cast<size_t>(at - kKeys)], c, 0};
}

}  // namespace pc
