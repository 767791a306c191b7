// Drives, current directories, attributes, make/remove/rename and find first/next.
#include <sys/stat.h>

#include "pc/dos/dos_fixture.h"
#include "pc/dos/search.h"

namespace pc::testing {
namespace {

struct DirectoriesTest : DosTest {
  // Function 47h counts drives from 1, with 0 for the current one, and gives the path without
  // drive letter or leading backslash, so a root is an empty string. A failure comes back as text
  // such as "error 15", which lets a test compare both outcomes the same way.
  std::string cwd(uint8_t drive = 0) {
    Regs r;
    r.ax = 0x4700;
    r.set_dl(drive);
    r.ds = kSeg;
    r.si = kBuf;
    r = call(r);
    if (r.cf()) return "error " + std::to_string(r.ax);
    EXPECT_EQ(r.ax, 0x0100);
    return mem().read_string(kSeg, kBuf, 64);
  }
  FileSystem& files() { return pc.dos().files(); }

  // Every name find first/next gives for the pattern and mask, through the DTA at kBuf.
  std::vector<std::string> find(const std::string& pattern, uint16_t mask = 0) {
    // 1Ah sets the transfer area once; 4Eh then starts the search and each 4Fh goes on from what
    // that area holds. The loop ends at the first call that sets carry, and that call's AX is
    // kept.
    Regs r;
    r.ax = 0x1A00;
    r.ds = kSeg;
    r.dx = kBuf;
    call(r);
    std::vector<std::string> names;
    for (r = call_name(0x4E00, pattern, mask); !r.cf(); r = call(Regs{.ax = 0x4F00}))
      names.push_back(mem().read_string(kSeg, kBuf + dta::kName, 13));
    last_find_error = r.ax;
    return names;
  }
  // AX of the call that ended the last find(): 18 when there are no more files, which is also how
  // a complete listing ends, and 3 for a bad path.
  uint16_t last_find_error = 0;
};

using Names = std::vector<std::string>;

TEST_F(DirectoriesTest, CurrentDriveAndDirectoryPerDrive) {
  TempDir other;
  // Drives are mounted by an index from 0, so 3 is D:. Function 19h below counts the same way and
  // answers 2 for C:, while cwd() needs 3 for C: and 4 for D:.
  pc.dos().drives().mount(3, std::make_unique<HostDrive>(other.path.string()));
  fs::create_directories(root / "arm" / "demo");
  fs::create_directories(other.path / "X");
  Regs r;
  r.ax = 0x1900;
  EXPECT_EQ(call(r).al(), 2);
  EXPECT_EQ(cwd(), "");
  EXPECT_EQ(files().change_dir("ARM\\DEMO"), 0);
  EXPECT_EQ(files().change_dir("D:X"), 0);  // changes D: but stays on C:
  EXPECT_EQ(cwd(), "ARM\\DEMO");
  EXPECT_EQ(cwd(4), "X");
  EXPECT_EQ(files().change_dir(".."), 0);
  EXPECT_EQ(cwd(3), "ARM");
  // Drive 1 is A:, where nothing is mounted, and 27 is one past Z:.
  EXPECT_EQ(cwd(1), "error 15");
  EXPECT_EQ(cwd(27), "error 15");
  EXPECT_EQ(files().change_dir("NOWHERE"), 3);
  EXPECT_EQ(files().change_dir("C:\\.."), 3);
  // The current directory is ARM by now, so DEMO\.. cancels out and leaves C:\ARM. X.TXT does not
  // have to exist.
  EXPECT_EQ(*files().full_name("DEMO\\..\\X.TXT"), "C:\\ARM\\X.TXT");
}

TEST_F(DirectoriesTest, MakeAndRemoveDirectories) {
  write_file(root / "FULL" / "F", "");
  write_file(root / "FILE", "");
  write_file(root / "HIDDEN" / ".dotfile", "");  // invisible, but not nothing
  fs::create_directories(root / "CUR");
  // With CUR current, both "\CUR" and "." name the current directory, and removing either is
  // refused with 16.
  EXPECT_EQ(files().change_dir("CUR"), 0);
  const struct {
    uint16_t ax;
    const char* name;
    uint16_t error;
  } cases[] = {
      {0x3900, "\\NEW", 0},     {0x3900, "\\NEW", 5},   {0x3900, "\\FILE", 5},
      {0x3900, "\\NO\\NEW", 3}, {0x3900, "\\N*W", 3},   {0x3900, "\\", 5},
      {0x3900, "\\A:B", 3},     {0x3A00, "\\NEW", 0},   {0x3A00, "\\NEW", 3},
      {0x3A00, "\\FULL", 5},    {0x3A00, "\\FILE", 5},  {0x3A00, "\\HIDDEN", 5},
      {0x3A00, "\\CUR", 16},    {0x3A00, ".", 16},      {0x3A00, "\\", 5},
      {0x3A00, "\\F*", 5},      {0x3A00, "\\NO\\X", 3},
  };
  // The cases run in order and build on each other: \NEW is made, refused as a duplicate with 5,
  // removed, and then not found with 3.
  for (const auto& c : cases)
    EXPECT_EQ(error(call_name(c.ax, c.name)), c.error) << std::hex << c.ax << " " << c.name;
  EXPECT_TRUE(fs::exists(root / "FULL" / "F"));
}

TEST_F(DirectoriesTest, DirectoriesNeverGoDeeperThanACurrentDirectoryCan) {
  std::string path;
  uint16_t err = 0;
  // Each round adds nine characters. Seven levels make 62 without the leading backslash and eight
  // would make 71, more than the 63 and a closing zero that function 47h can return.
  while (err == 0) {
    path += "\\ABCDEFGH";
    err = error(call_name(0x3900, path));
  }
  EXPECT_EQ(err, 3);
  // Dropping the last nine characters gives the deepest directory that was really made, and it
  // must be possible to enter it.
  EXPECT_EQ(files().change_dir(path.substr(0, path.size() - 9)), 0);
  EXPECT_LE(cwd().size(), 63u);
}

TEST_F(DirectoriesTest, Attributes) {
  write_file(root / "F.TXT", "");
  fs::create_directories(root / "D");
  EXPECT_EQ(call_name(0x4300, "F.TXT").cx, 0x20);
  EXPECT_EQ(call_name(0x4300, "D").cx, 0x10);
  EXPECT_EQ(error(call_name(0x4301, "F.TXT", 0x01)), 0);
  // The file was set to 01h alone but reads 21h: the archive bit is reported although it was not
  // passed.
  EXPECT_EQ(call_name(0x4300, "F.TXT").cx, 0x21);
  // Read-only is held as the host's write permission, so setting the bit takes the owner's away
  // and clearing it gives it back.
  EXPECT_EQ(fs::status(root / "F.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(error(call_name(0x4301, "F.TXT", 0x20)), 0);
  EXPECT_NE(fs::status(root / "F.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  // A directory's own bit may be passed back unchanged, and it may be made read-only.
  EXPECT_EQ(error(call_name(0x4301, "D", 0x11)), 0);
  EXPECT_EQ(call_name(0x4300, "D").cx, 0x11);
  EXPECT_EQ(error(call_name(0x4301, "D", 0x00)), 0);
  const struct {
    uint16_t ax;
    const char* name;
    uint16_t cx;
    uint16_t error;
  } cases[] = {
      {0x4300, "NONE", 0, 2},     {0x4300, "NO\\F", 0, 3},    {0x4300, "*.TXT", 0, 3},
      {0x4301, "F.TXT", 0x10, 5}, {0x4301, "F.TXT", 0x08, 5}, {0x4301, "F.TXT", 0x02, 5},
      {0x4301, "NONE", 0, 2},     {0x4302, "F.TXT", 0, 1},
  };
  // Turning a file into a directory (10h) or a volume label (08h), or hiding it (02h), is refused
  // with 5. Subfunction 02h does not exist and gives 1.
  for (const auto& c : cases)
    EXPECT_EQ(error(call_name(c.ax, c.name, c.cx)), c.error) << std::hex << c.ax << " " << c.name;
}

TEST_F(DirectoriesTest, Rename) {
  TempDir other;
  pc.dos().drives().mount(3, std::make_unique<HostDrive>(other.path.string()));
  write_file(root / "A.TXT", "a");
  write_file(root / "B.TXT", "b");
  write_file(root / "SUB" / "IN.TXT", "");
  fs::create_directories(root / "OTHER");
  write_file(root / "RO.TXT", "r");
  fs::permissions(root / "RO.TXT", fs::perms::owner_read);
  auto rename = [&](const std::string& from, const std::string& to) {
    // Function 56h takes the old name at DS:DX and the new one at ES:DI, so the two need separate
    // places in memory; call_name() places only one.
    mem().write_string(kSeg, kName2, to);
    Regs r;
    r.ax = 0x5600;
    r.ds = r.es = kSeg;
    r.dx = kName;
    r.di = kName2;
    mem().write_string(kSeg, kName, from);
    return error(call(r));
  };
  EXPECT_EQ(rename("A.TXT", "SUB\\MOVED.TXT"), 0);  // files may change directory
  EXPECT_EQ(read_file(root / "SUB" / "MOVED.TXT"), "a");
  EXPECT_EQ(rename("B.TXT", "D:B.TXT"), 17);
  EXPECT_EQ(rename("B.TXT", "SUB\\IN.TXT"), 5);
  EXPECT_EQ(rename("NONE", "X"), 2);
  EXPECT_EQ(rename("NO\\NONE", "X"), 3);
  EXPECT_EQ(rename("B.TXT", "NO\\X"), 3);
  EXPECT_EQ(rename("*.TXT", "X"), 3);
  EXPECT_EQ(rename("SUB", "OTHER\\SUB"), 5);  // a directory stays where it is
  // Read-only protects a file from writing and deleting, not from a new name.
  EXPECT_EQ(rename("RO.TXT", "RO2.TXT"), 0);
  EXPECT_EQ(rename("SUB", "SUB2"), 0);
  EXPECT_EQ(files().change_dir("SUB2"), 0);
  // The names start at the root because SUB2 is now the current directory and a plain name would
  // be looked up inside it.
  EXPECT_EQ(rename("\\SUB2", "\\SUB3"), 16);
  // A device name cannot become the name of a file.
  EXPECT_EQ(rename("\\B.TXT", "PRN"), 5);
}

TEST_F(DirectoriesTest, FindFirstAndNextThroughTheTransferArea) {
  write_file(root / "b.txt", "12345");
  write_file(root / "A.TXT", "");
  write_file(root / "MAKEFILE", "");
  write_file(root / "not-an-8.3-name.text", "");
  fs::create_directories(root / "DIR");
  // The list is sorted by name and in upper case. The name that does not fit 8.3 is left out, and
  // DIR needs the directory bit in the mask.
  EXPECT_EQ(find("*.*"), (Names{"A.TXT", "B.TXT", "MAKEFILE"}));
  EXPECT_EQ(last_find_error, 18);
  EXPECT_EQ(find("*.*", 0x10), (Names{"A.TXT", "B.TXT", "DIR", "MAKEFILE"}));
  // A star without a dot leaves the extension blank, so only names that have none match. DIR has
  // none either, but mask 0 keeps it out.
  EXPECT_EQ(find("*"), (Names{"MAKEFILE"}));
  EXPECT_EQ(find("?.TXT"), (Names{"A.TXT", "B.TXT"}));
  EXPECT_EQ(find("b.txt"), (Names{"B.TXT"}));
  // The failed 4Fh that ended find() leaves the last entry in the transfer area, and these two
  // reads rely on that.
  EXPECT_EQ(mem().read32(kSeg, kBuf + dta::kSize), 5u);
  EXPECT_EQ(mem().read8(kSeg, kBuf + dta::kAttributes), 0x20);
  EXPECT_EQ(find("*.C"), Names{});
  EXPECT_EQ(last_find_error, 18);
  EXPECT_EQ(find("NODIR\\*.*"), Names{});
  EXPECT_EQ(last_find_error, 3);
  // A name without wildcards: its entry alone, under the mask, as a listing would give it.
  EXPECT_EQ(find("DIR"), Names{});
  EXPECT_EQ(last_find_error, 18);
  EXPECT_EQ(find("dir", 0x10), (Names{"DIR"}));
  EXPECT_EQ(find("MISSING.TXT"), Names{});
  EXPECT_EQ(last_find_error, 18);
  EXPECT_EQ(find("NODIR\\A.TXT"), Names{});
  EXPECT_EQ(last_find_error, 3);
  EXPECT_EQ(find("A.TXT\\B.TXT"), Names{});
  EXPECT_EQ(last_find_error, 3);
  EXPECT_EQ(find("*.*", 0x08), Names{});  // no volume labels on host folders
  for (const char* bad : {"", "C:", "DIR\\", "A|B", "Q:*.*"}) {
    EXPECT_EQ(find(bad), Names{}) << bad;
    EXPECT_EQ(last_find_error, 3) << bad;
  }
}

TEST_F(DirectoriesTest, SubdirectoriesListDotEntriesUnderTheDirectoryMask) {
  write_file(root / "SUB" / "F", "");
  // The dot entries are directories, so they appear only with 10h in the mask. The listing of the
  // root above has none.
  EXPECT_EQ(find("SUB\\*.*", 0x10), (Names{".", "..", "F"}));
  EXPECT_EQ(find("SUB\\*.*"), (Names{"F"}));
}

TEST_F(DirectoriesTest, SearchesInterleaveAndSurviveDeletes) {
  for (const char* n : {"A", "B", "C"}) write_file(root / n, "");
  write_file(root / "S" / "X", "");
  write_file(root / "S" / "Y", "");
  // Two transfer areas, two searches; each goes on from its own area.
  const uint16_t a = kBuf, b = kBuf + 0x100;
  auto set_dta = [&](uint16_t off) {
    Regs r;
    r.ax = 0x1A00;
    r.ds = kSeg;
    r.dx = off;
    call(r);
  };
  auto name = [&](uint16_t off) { return mem().read_string(kSeg, off + dta::kName, 13); };
  set_dta(a);
  EXPECT_FALSE(call_name(0x4E00, "*").cf());
  EXPECT_EQ(name(a), "A");
  set_dta(b);
  EXPECT_FALSE(call_name(0x4E00, "S\\*").cf());
  EXPECT_EQ(name(b), "X");
  set_dta(a);
  EXPECT_EQ(error(call_name(0x4100, "B")), 0);  // deleting while listing is common
  EXPECT_FALSE(call(Regs{.ax = 0x4F00}).cf());
  // B is gone from the folder but still comes next: a delete does not disturb the names that a
  // running search gives.
  EXPECT_EQ(name(a), "B");
  EXPECT_FALSE(call(Regs{.ax = 0x4F00}).cf());
  EXPECT_EQ(name(a), "C");
  set_dta(b);
  EXPECT_FALSE(call(Regs{.ax = 0x4F00}).cf());
  EXPECT_EQ(name(b), "Y");
  EXPECT_EQ(error(call(Regs{.ax = 0x4F00})), 18);
  // A transfer area that never held a search gives no more files, not garbage.
  mem().fill(kSeg, a, 0xAB, 43);
  set_dta(a);
  EXPECT_EQ(error(call(Regs{.ax = 0x4F00})), 18);
}

TEST_F(DirectoriesTest, TransferAreaDefaultsToThePspTail) {
  // The call has to come from inside a running program, because the default area is at offset 80h
  // of that program's own PSP.
  pc.run(ProgramSpec{"T", 0x100, 0x1000,
                     [&](Process& p) {
                       Regs r;
                       r.ax = 0x2F00;
                       r = call(r);
                       EXPECT_EQ(r.es, p.psp());
                       EXPECT_EQ(r.bx, 0x80);
                       return 0;
                     }},
         "");
}

TEST_F(DirectoriesTest, MaskRules) {
  const struct {
    uint16_t mask;
    uint8_t attributes;
    bool found;
  } cases[] = {
      {0x00, 0x20, true},  {0x00, 0x01, true}, {0x00, 0x21, true},  {0x00, 0x02, false},
      {0x00, 0x10, false}, {0x10, 0x10, true}, {0x02, 0x02, true},  {0x02, 0x06, false},
      {0x06, 0x06, true},  {0x08, 0x08, true}, {0x08, 0x20, false}, {0x18, 0x08, false},
      {0x01, 0x20, true},  {0x16, 0x12, true},
  };
  // Hidden, system and directory bits of an entry must each be in the mask: 02h does not admit
  // 06h, but 16h admits 12h. Read-only and archive never matter. A mask of exactly 08h gives
  // labels alone, and 18h gives none.
  for (const auto& c : cases)
    EXPECT_EQ(mask_admits(c.mask, c.attributes), c.found)
        << std::hex << c.mask << " " << int(c.attributes);
}

TEST_F(DirectoriesTest, CaseVariantsOfOneNameAreOneFile) {
  write_file(root / "readme.txt", "lower");
  // The two names are separate files only on a host that tells case apart.
  write_file(root / "README.TXT", "upper");
  EXPECT_EQ(find("*.*"), (Names{"README.TXT"}));
  // Opening picks the same host file as the listing, the one whose name is already in upper case,
  // even when asked in lower case.
  EXPECT_EQ(read(open("readme.txt", 0), 10), "upper");
}

}  // namespace
}  // namespace pc::testing
