// The prompt's drive commands: CD, DIR and a bare drive letter.
#include "pc/shell.h"

#include "pc/dos/dos_fixture.h"

namespace pc::testing {
namespace {

// Host files and folders made under root appear on drive C:, and each test types command lines at
// them and compares the console text or the prompt. run() empties the console first, so the text
// it returns belongs to that one line. The shell itself lives for the whole test, so a directory
// set by one CD is where the next line starts.
struct ShellTest : DosTest {
  Shell shell{pc};
  std::string run(const std::string& line) {
    console->out.clear();
    shell.run_line(line);
    return console->out;
  }
};

TEST_F(ShellTest, CdShowsAndChangesTheDirectoryThePromptShows) {
  fs::create_directories(root / "arm" / "demo");
  EXPECT_EQ(run("CD"), "C:\\\r\n");
  EXPECT_EQ(run("cd arm\\demo"), "");
  EXPECT_EQ(shell.prompt(), "C:\\ARM\\DEMO>");
  EXPECT_EQ(run("CD.."), "");
  EXPECT_EQ(run("CD"), "C:\\ARM\r\n");
  EXPECT_EQ(run("CD\\"), "");
  EXPECT_EQ(shell.prompt(), "C:\\>");
  EXPECT_EQ(run("CD NOWHERE"), "Invalid directory\r\n");
  EXPECT_EQ(run("CD Q:"), "Invalid drive specified\r\n");
  EXPECT_EQ(run("Q:"), "Invalid drive specified\r\n");
}

TEST_F(ShellTest, DirListsNameExtensionSizeDateAndTime) {
  write_file(root / "readme.txt", "hello");
  fs::create_directories(root / "ARM");
  write_file(root / "ARM" / "PROG.AXE", "12");
  // Stamps as DOS would have left them, through 5701h.
  for (const char* name : {"README.TXT", "ARM\\PROG.AXE"}) {
    const uint16_t h = open(name, 0);
    Regs r;
    r.ax = 0x5701;
    r.bx = h;
    // The DOS time word holds hours from bit 11, minutes from bit 5 and halved seconds below, so
    // 14:05:00 is 70A0h. The date word counts years from 1980: 9 March 2026 packs 46, 3 and 9 into
    // 5C69h.
    r.cx = (14 << 11) | (5 << 5);
    r.dx = ((2026 - 1980) << 9) | (3 << 5) | 9;
    call(r);
    close(h);
  }
  const std::string listing = run("DIR");
  EXPECT_NE(listing.find(" Directory of C:\\\r\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("README   TXT              5 03-09-26  2:05p\r\n"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("ARM              <DIR>"), std::string::npos) << listing;
  // The ARM folder is listed but not counted: one file, five bytes.
  EXPECT_NE(listing.find("        1 file(s)              5 bytes\r\n"), std::string::npos)
      << listing;
  const std::string sub = run("DIR ARM");  // a folder lists its contents
  EXPECT_NE(sub.find(" Directory of C:\\ARM\r\n"), std::string::npos) << sub;
  EXPECT_NE(sub.find(".                <DIR>"), std::string::npos) << sub;
  EXPECT_NE(sub.find("PROG     AXE              2 03-09-26  2:05p"), std::string::npos) << sub;
  EXPECT_NE(run("DIR README").find("README   TXT"), std::string::npos);  // any extension
  EXPECT_NE(run("DIR *.Q").find("File not found\r\n"), std::string::npos);
}

}  // namespace
}  // namespace pc::testing
