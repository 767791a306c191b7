// The PC's character set (code page 437) as Unicode, with the graphic glyphs the display
// shows for the control codes 00h-1Fh and 7Fh.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc::cp437 {

char32_t glyph(uint8_t code);
// Appends the glyph of `code` as UTF-8.
void append_utf8(std::string& out, uint8_t code);
void append_utf8(std::string& out, char32_t cp);
// The display code that shows this character, if code page 437 has one.
std::optional<uint8_t> from_unicode(char32_t cp);

}  // namespace pc::cp437
