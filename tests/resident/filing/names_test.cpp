/*
 * Checks how a name relative to the current drive and directory becomes a full DOS name, and how
 * such names are taken apart. A table runs through convert_to_fullname, which reads the naming
 * style, drive and directory from the filing state, so these are set before each call. The other
 * tests call the translating, joining and splitting functions directly with everything they need
 * as arguments. Refusals are told apart by code: -295 from ADFS translation, -296 for a bad DOS
 * name, -290 for one that is too long.
 */
#include "resident/filing/names.h"

#include <gtest/gtest.h>

#include "resident/support/resident_fixture.h"

namespace resident {
namespace {

using testing::ResidentFixture;

struct NameCase {
  bool adfs;
  const char* cur_dir;
  const char* name;
  const char* full;  // expected full name, or nullptr when refused
  // An ADFS name can fail at either stage: ":123" has too many digits to translate and gives -295,
  // while ":26" gets through translation, names no drive from A to Z and gives -296.
  int code;
};

// Current drive C: throughout.
constexpr NameCase kCases[] = {
    {false, "\\ARM\\", "DEMO.AXE", "C:\\ARM\\DEMO.AXE", 0},
    {false, "\\ARM\\", "..\\BIN\\X", "C:\\BIN\\X", 0},
    {false, "\\ARM\\", "A:TOOLS\\Y", "A:\\TOOLS\\Y", 0},
    {false, "\\ARM\\", "a:\\tools\\y", "A:\\tools\\y", 0},
    {false, "\\ARM\\", ".", "C:\\ARM", 0},
    {false, "\\ARM\\", "..", "C:\\", 0},
    {false, "\\ARM\\", "\\..\\X", nullptr, -296},
    {false, "\\ARM\\", "A.B", "C:\\ARM\\A.B", 0},
    {false, "\\P\\Q\\", "..\\..\\X", "C:\\X", 0},
    {false, "\\P\\", "..\\..\\X", nullptr, -296},
    {false, "\\", "..", nullptr, -296},
    {false, "\\", "C:", "C:\\", 0},
    {false, "\\", "\\", "C:\\", 0},
    {false, "\\ARM\\", ".\\X\\.\\Y", "C:\\ARM\\X\\Y", 0},
    {false, "\\ARM\\", "SUB\\.", "C:\\ARM\\SUB", 0},
    {false, "\\ARM\\", "SUB\\..", "C:\\ARM", 0},
    {false, "\\", "A*\\B", nullptr, -296},
    {false, "\\", "A\\*.AXE", "C:\\A\\*.AXE", 0},
    {false, "\\", "ABCDEFGHI", nullptr, -296},
    {false, "\\", "ABCDEFGHI.X", nullptr, -296},
    {false, "\\", "ABCDEFGH.XYZ", "C:\\ABCDEFGH.XYZ", 0},
    {false, "\\", "A.XYZW", nullptr, -296},
    {false, "\\", "A.B.C", nullptr, -296},
    {false, "\\", ".AXE", nullptr, -296},
    {false, "\\", "", nullptr, -296},
    {false, "\\", "A B", nullptr, -296},
    {false, "\\", "A+B", nullptr, -296},
    {false, "\\", "A/B", nullptr, -296},
    {false, "\\", "\xC1", nullptr, -296},
    {false, "\\", "1:X", nullptr, -296},
    {false, "\\", "@:X", nullptr, -296},
    {false, "\\", "C::X", nullptr, -296},
    {false, "\\", "A\\\\B", nullptr, -296},
    {false, "\\", "!#$%&'()-@^_{}~", nullptr, -296},
    {false, "\\", "!#$%&'(.)-@", "C:\\!#$%&'(.)-@", 0},
    {true, "\\ARM\\", "A.B", "C:\\ARM\\A\\B", 0},
    {true, "\\ARM\\", "^.LIB.UTIL#AXE", "C:\\LIB\\UTIL.AXE", 0},
    {true, "\\ARM\\", ":1.$.DATA", "B:\\DATA", 0},
    {true, "\\ARM\\", ":0.$.ARM", "A:\\ARM", 0},
    {true, "\\ARM\\", ":12.$.X", "M:\\X", 0},
    {true, "\\ARM\\", "$.ARM.DEMO#AXE", "C:\\ARM\\DEMO.AXE", 0},
    {true, "\\ARM\\", "$", "C:\\", 0},
    {true, "\\ARM\\", "@", "C:\\ARM", 0},
    {true, "\\ARM\\", "^", "C:\\", 0},
    {true, "\\ARM\\", ":123.$.X", nullptr, -295},
    {true, "\\ARM\\", ":.$.X", nullptr, -295},
    {true, "\\ARM\\", ":", nullptr, -295},
    {true, "\\ARM\\", ":0", "A:\\", 0},
    {true, "\\ARM\\", ":26.$.X", nullptr, -296},
    {true, "\\ARM\\", "*#AXE", "C:\\ARM\\*.AXE", 0},
};

using NameTest = ResidentFixture;

TEST_F(NameTest, ConvertsRelativeToTheCurrentDirectory) {
  for (const NameCase& c : kCases) {
    z.filing.adfs_not_dos_names = c.adfs ? 1 : 0;
    z.filing.cur_drive = 2;
    z.filing.cur_dir.set(c.cur_dir);
    // A refused name must leave the output string as it was, so it starts with text that no
    // conversion yields.
    std::string full = "untouched";
    EXPECT_EQ(convert_to_fullname(z, c.name, full), c.code) << c.name;
    EXPECT_EQ(full, c.full ? c.full : "untouched") << c.name;
  }
}

TEST(NameLengthTest, NamesAndResultsPast127CharactersAreRefused) {
  std::string full;
  std::string deep;
  for (int i = 0; i < 30; ++i) deep += "ABC\\";
  // "C:\" and 124 characters make the longest full name, 127 characters.
  EXPECT_EQ(make_full_dos_name(2, "\\", deep + "ABCD", full), 0);
  EXPECT_EQ(full.size(), 127u);
  // deep is 30 times 4, or 120 characters; with "C:\" and five more the result would be 128, one
  // over the limit.
  EXPECT_EQ(make_full_dos_name(2, "\\", deep + "ABCDE", full), -290);
  // This is also a single component far longer than eight characters, yet the code for the length
  // comes back.
  EXPECT_EQ(make_full_dos_name(2, "\\", std::string(128, 'A'), full), -290);
  // Each '^' becomes two characters: 64 of them no longer fit.
  EXPECT_EQ(translate_adfs_name(std::string(63, '^'), full), 0);
  // 63 carets make 126 characters, within the limit of 127; 64 make 128.
  EXPECT_EQ(translate_adfs_name(std::string(64, '^'), full), -295);
}

TEST(NameSplitTest, DisectGivesDriveDirectoryAndLeaf) {
  int drive = 0, wild = 0;
  std::string dir, leaf;
  disect_rname("C:\\ARM\\DEMO.AXE", drive, dir, leaf);
  EXPECT_EQ(drive, 2);
  EXPECT_EQ(dir, "\\ARM\\");
  EXPECT_EQ(leaf, "DEMO.AXE");
  // A lower-case drive letter counts too, and a directory that was not given stays empty and does
  // not become the root.
  disect_rname("a:X", drive, dir, leaf);
  EXPECT_EQ(drive, 0);
  EXPECT_EQ(dir, "");
  EXPECT_EQ(leaf, "X");
  // Without a drive letter the drive is -1, since 0 already means A.
  disect_rname("SUB\\", drive, dir, leaf);
  EXPECT_EQ(drive, -1);
  EXPECT_EQ(dir, "SUB\\");
  EXPECT_EQ(leaf, "");
  EXPECT_EQ(disect_rname_validate("C:\\ARM\\*.A?E", drive, dir, leaf, wild), 0);
  EXPECT_EQ(wild, 1);
  // An empty leaf is valid, and wild must be cleared again after the 1 left by the call before.
  EXPECT_EQ(disect_rname_validate("C:\\ARM\\", drive, dir, leaf, wild), 0);
  EXPECT_EQ(wild, 0);
  EXPECT_EQ(disect_rname_validate("X", drive, dir, leaf, wild), 0);
}

TEST(NameComponentTest, SplitsBaseAndExtension) {
  std::string base, ext;
  int wild = 0;
  EXPECT_EQ(check_name_component("DEMO.AXE", base, ext, wild), 0);
  EXPECT_EQ(base, "DEMO");
  EXPECT_EQ(ext, "AXE");
  EXPECT_EQ(check_name_component("A.", base, ext, wild), 0);
  EXPECT_EQ(ext, "");
  EXPECT_EQ(check_name_component("*", base, ext, wild), 0);
  EXPECT_EQ(wild, 1);
  // Thirteen characters without a dot: an unfit component gives 1, not a negative code.
  EXPECT_EQ(check_name_component("ABCDEFGHIJKLM", base, ext, wild), 1);
  for (char c : std::string_view(" +,/:;<=>[]|\".\x01\x7f\x80`"))
    EXPECT_FALSE(dos_name_char_ok(c)) << int(c);
  // The wildcards pass this test; whether they may stand in a given place is decided elsewhere, as
  // "A*\B" in the table is refused.
  for (char c : std::string_view("azAZ09!#$%&'()*-?@^_{}~")) EXPECT_TRUE(dos_name_char_ok(c)) << c;
}

}  // namespace
}  // namespace resident
