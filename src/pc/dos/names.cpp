#include "pc/dos/names.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pc {

namespace {
// Which bytes a name may hold: every name byte of every lookup passes through here.
constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> t{};
  for (int c = 0x21; c < 0x100; ++c) t[c] = c != 0x7F;
  for (const char c : std::string_view(".\"/\\[]:<|>+=;, *?")) t[static_cast<uint8_t>(c)] = false;
  return t;
}();

// Every byte in capitals: only a to z change.
constexpr std::array<uint8_t, 256> kUpper = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x100; ++c)
    t[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return t;
}();

// Fills one field (8 or 3 wide); `*` turns the rest into `?` and ends the field. A byte of
// a name costs one look in each table; only the bytes no name holds are looked at again.
bool fill_field(std::string_view part, char* field, size_t width, bool wild, bool cut) {
  std::memset(field, ' ', width);
  if (!cut && part.size() > width) return false;
  size_t at = 0;
  for (char ch : part) {
    const uint8_t c = kUpper[static_cast<uint8_t>(ch)];
    if (!kNameChars[c]) {
      if (!wild || (c != '*' && c != '?')) return false;
      if (c == '*') {
        std::fill(field + at, field + width, '?');
        return true;
      }
    }
    if (at < width) field[at++] = static_cast<char>(c);
  }
  return true;
}

std::optional<FcbName> to_fcb(std::string_view text, bool wild, bool cut) {
  if (text.empty()) return std::nullopt;
  const size_t dot = text.find('.');
  const std::string_view name = text.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (name.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  FcbName n;
  if (!fill_field(name, n.data(), 8, wild, cut) || !fill_field(ext, n.data() + 8, 3, wild, cut))
    return std::nullopt;
  return n;
}
}  // namespace

bool is_name_char(uint8_t c) {
  return kNameChars[c];
}

std::optional<FcbName> parse_dos_name(std::string_view text, bool wild) {
  return to_fcb(text, wild, true);
}

std::optional<FcbName> host_to_dos(std::string_view host) {
  return to_fcb(host, false, false);
}

bool has_wildcards(const FcbName& n) {
  return std::find(n.begin(), n.end(), '?') != n.end();
}

bool matches(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

size_t dos_text_size(const FcbName& n) {
  size_t base = 8, ext = 3;
  while (base > 0 && n[base - 1] == ' ') --base;
  while (ext > 0 && n[8 + ext - 1] == ' ') --ext;
  return base + (ext ? 1 + ext : 0);
}

std::string dos_text(const FcbName& n) {
  std::string s(n.data(), 8);
  s.erase(s.find_last_not_of(' ') + 1);
  std::string ext(n.data() + 8, 3);
  ext.erase(ext.find_last_not_of(' ') + 1);
  if (!ext.empty()) s += "." + ext;
  return s;
}

}  // namespace pc
