#include "pc/dos/names.h"

#include <gtest/gtest.h>

#include "pc/dos/drives.h"

namespace pc {
namespace {

std::string fcb(const std::optional<FcbName>& n) {
  return n ? std::string(n->data(), 11) : "<none>";
}

TEST(NamesTest, ProgramNamesAreUpperCasedPaddedAndCut) {
  const struct {
    const char* text;
    const char* fcb;
  } cases[] = {
      {"readme.txt", "README  TXT"},
      {"A", "A          "},
      {"LONGFILENAME.TEXT", "LONGFILETEX"},  // DOS cuts both fields
      {"x.", "X          "},
      {"$~!#%&'()-@^_`{}.~1", "$~!#%&'(~1 "},
      {"\x80\xFF.\xE9", "\x80\xFF      \xE9  "},
      {"a.b.c", "<none>"},
      {".txt", "<none>"},
      {"", "<none>"},
      {"A B", "<none>"},
      {"A+B", "<none>"},
      {"A\x01", "<none>"},
      {"A*", "<none>"},  // wildcards only where they are allowed
  };
  for (const auto& c : cases) EXPECT_EQ(fcb(parse_dos_name(c.text, false)), c.fcb) << c.text;
}

// Every byte: control bytes, space, DEL, the separators and punctuation DOS reserves and the
// wildcards are refused; every other byte, those above 7Fh included, may stand in a name.
TEST(NamesTest, EveryByteIsANameByteUnlessDosReservesIt) {
  const std::string_view reserved = ".\"/\\[]:<|>+=;, *?";
  for (int c = 0; c < 256; ++c) {
    const bool allowed =
        c > 0x20 && c != 0x7F && reserved.find(static_cast<char>(c)) == reserved.npos;
    EXPECT_EQ(is_name_char(static_cast<uint8_t>(c)), allowed) << "byte " << c;
  }
}

TEST(NamesTest, HostNamesMustAlreadyBe83) {
  EXPECT_EQ(fcb(host_to_dos("Readme.Txt")), "README  TXT");
  EXPECT_EQ(fcb(host_to_dos("longfilename.txt")), "<none>");
  EXPECT_EQ(fcb(host_to_dos("file.text")), "<none>");
  EXPECT_EQ(fcb(host_to_dos(".hidden")), "<none>");
  EXPECT_EQ(fcb(host_to_dos("a b.txt")), "<none>");
  EXPECT_EQ(fcb(host_to_dos("x.tar.gz")), "<none>");
}

TEST(NamesTest, StarFillsItsFieldAndDropsTheRest) {
  EXPECT_EQ(fcb(parse_dos_name("FIL*NAM.*", true)), "FIL????????");
  EXPECT_EQ(fcb(parse_dos_name("*", true)), "????????   ");
  EXPECT_EQ(fcb(parse_dos_name("*.*", true)), "???????????");
  EXPECT_EQ(fcb(parse_dos_name("A?C.T*", true)), "A?C     T??");
}

TEST(NamesTest, PatternsMatchAsDosMatchesThem) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "MAKEFILE", true},  // ? matches the blank extension
      {"*", "MAKEFILE", true},
      {"*", "README.TXT", false},  // no dot: the extension must be blank
      {"ABC*", "ABCDEF", true},
      {"ABC*", "ABCDEF.C", false},
      {"AB??", "AB", true},  // ? matches the padding
      {"AB??", "ABCD", true},
      {"AB??", "ABCDE", false},
      {"P???E", "PALE", false},  // the E is in a fixed column
      {"P???E", "PASTE", true},
      {"*.C", "MAIN.C", true},
      {"*.C", "MAIN.CPP", false},
      {"?.*", "A.B", true},
      {"?.*", "AB.B", false},
  };
  for (const auto& c : cases) {
    const auto p = parse_dos_name(c.pattern, true);
    const auto n = parse_dos_name(c.name, false);
    ASSERT_TRUE(p && n) << c.pattern << " " << c.name;
    EXPECT_EQ(matches(*p, *n), c.match) << c.pattern << " against " << c.name;
  }
}

TEST(NamesTest, TextFormHasNoDotForABlankExtension) {
  EXPECT_EQ(dos_text(*parse_dos_name("makefile", false)), "MAKEFILE");
  EXPECT_EQ(dos_text(*parse_dos_name("a.b", false)), "A.B");
}

// The lengths that length checks take without building the text.
TEST(NamesTest, TextLengthsAreThoseOfTheTexts) {
  DosPath path;
  EXPECT_EQ(path_text_size(path), 0u);
  for (const char* name : {"A", "MAKEFILE", "A.B", "README.TXT", "X.YZ", "LONGNAME.C"}) {
    const FcbName n = *parse_dos_name(name, false);
    EXPECT_EQ(dos_text_size(n), dos_text(n).size()) << name;
    path.push_back(n);
    EXPECT_EQ(path_text_size(path), path_text(path).size()) << path_text(path);
  }
}

}  // namespace
}  // namespace pc
