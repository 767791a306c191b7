#include "pc/console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace pc {
namespace {

std::string utf8(uint8_t code) {
  std::string s;
  cp437::append_utf8(s, code);
  return s;
}

// The C library's own code page 437 converter agrees on every printable code; it maps
// 00h-1Fh and 7Fh to control codes, where the display shows graphic glyphs instead.
TEST(Cp437Test, PrintableCodesAgreeWithTheCLibrary) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter installed";
  for (int code = 0x20; code < 0x100; ++code) {
    if (code == 0x7F) continue;
    char in[1] = {static_cast<char>(code)};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << code;
    EXPECT_EQ(utf8(static_cast<uint8_t>(code)), std::string(out, op)) << code;
  }
  iconv_close(cd);
}

TEST(Cp437Test, ControlCodesShowTheirGlyphs) {
  EXPECT_EQ(cp437::glyph(0x00), U' ');
  EXPECT_EQ(cp437::glyph(0x01), U'\u263A');
  EXPECT_EQ(cp437::glyph(0x07), U'\u2022');
  EXPECT_EQ(cp437::glyph(0x0D), U'\u266A');
  EXPECT_EQ(cp437::glyph(0x10), U'\u25BA');
  EXPECT_EQ(cp437::glyph(0x11), U'\u25C4');
  EXPECT_EQ(cp437::glyph(0x1F), U'\u25BC');
  EXPECT_EQ(cp437::glyph(0x7F), U'\u2302');
}

TEST(Cp437Test, UnicodeBackToDisplayCodes) {
  EXPECT_EQ(cp437::from_unicode(U'A'), 'A');
  EXPECT_EQ(cp437::from_unicode(U'\u00A3'), 0x9C);
  EXPECT_EQ(cp437::from_unicode(U'\u2593'), 0xB2);
  EXPECT_EQ(cp437::from_unicode(U'\u20AC'), std::nullopt);
  EXPECT_EQ(cp437::from_unicode(U'\n'), std::nullopt);
}

}  // namespace
}  // namespace pc
