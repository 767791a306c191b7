// DOS 8.3 names: the 11-byte directory form, what counts as a valid name, and the
// wildcard patterns of find-first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// NAME and EXT fields, upper case, padded with spaces, as a directory entry holds them.
using FcbName = std::array<char, 11>;

bool is_name_char(uint8_t c);

// A name a program gave: upper-cased, name and extension cut to 8 and 3 as DOS cuts
// them; `*` and `?` kept as a pattern when `wild` is allowed. Nothing for a malformed name.
std::optional<FcbName> parse_dos_name(std::string_view text, bool wild);
// A host file name, when it is a valid 8.3 name (any case); others stay invisible.
std::optional<FcbName> host_to_dos(std::string_view host);
bool has_wildcards(const FcbName& n);
// `?` in the pattern matches any byte, the padding included.
bool matches(const FcbName& pattern, const FcbName& name);
// "NAME.EXT", or "NAME" when the extension is blank.
std::string dos_text(const FcbName& n);
// The length of dos_text(n).
size_t dos_text_size(const FcbName& n);

}  // namespace pc
