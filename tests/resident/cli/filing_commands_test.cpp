/*
 * Types file and directory commands at the interpreter and checks the result code, the exact
 * messages and what happened on the host drive or the card's ports. Each line goes through cli(),
 * which empties the console and the peer's log first, so an expectation covers that line alone.
 * The state in z, such as the current directory, the name mode and the open spool and exec files,
 * lasts from line to line within a test, so the order of the lines matters. SAVE and LOAD also use
 * the scripted peer, with requests on register 4 and data on register 3.
 */
#include <string>
#include <vector>

#include "resident/cli/cli_fixture.h"
#include "resident/filing/timeset/timeset.h"

namespace resident {
namespace {

using Bytes = std::vector<uint8_t>;

class FilingCommandsTest : public testing::CliFixture {
 protected:
  std::string cur_dir() const { return std::string(z.filing.cur_dir.view()); }
};

TEST_F(FilingCommandsTest, ChdirShowsAndChangesTheFilingSystemsDirectory) {
  host_mkdir("ARM");
  ASSERT_EQ(adfs_set_cdir(z, "\\ARM\\"), 0);
  EXPECT_EQ(cli("CD"), 0);
  EXPECT_EQ(console->out, "CHDIR: Current directory 'C:\\ARM'.\n");
  // The message gives the name in capitals although it was typed in small letters, and a failed
  // change leaves the old directory in force.
  EXPECT_NE(cli("CD games"), 0);
  EXPECT_EQ(console->err, "Vantrel: CHDIR: Could not change to directory 'GAMES'.\n");
  EXPECT_EQ(cur_dir(), "\\ARM\\");
  EXPECT_EQ(cli("CH. \\"), 0);
  EXPECT_EQ(cur_dir(), "\\");
  EXPECT_EQ(cli("CD"), 0);
  EXPECT_EQ(console->out, "CHDIR: Current directory 'C:'.\n");
  z.filing.adfs_not_dos_names = 1;
  EXPECT_EQ(cli("CHDIR ARM"), 0);
  EXPECT_EQ(cur_dir(), "\\ARM\\");
}

TEST_F(FilingCommandsTest, DirListsFiveNamesToALineInColumnsOfSixteen) {
  host_mkdir("SUB");
  for (const char* f : {"A1", "A2", "A3", "A4", "A5", "B.TXT"})
    host_write(std::string("SUB\\") + f, "");
  // Each name is padded to 16 columns, even the last on a line. The entries . and .. count towards
  // the five, so eight entries make a row of five and a row of three.
  const std::string listing =
      "Directory of  C:\\SUB\n\n"
      ".               ..              A1              A2              A3          \n"
      "A4              A5              B.TXT           \n";
  EXPECT_EQ(cli("DIR SUB"), 0);
  EXPECT_EQ(console->out, listing);
  // A backslash at the end leaves no name to look for in SUB and is refused, unlike the root forms
  // in the next test.
  EXPECT_EQ(cli("DIR sub\\"), kErrBadName);
  EXPECT_EQ(console->err, "Vantrel: DIR: Bad name.\n");
  // The pattern also filters the dot entries: A? keeps A1 to A5 and drops B.TXT, . and .. from the
  // listing.
  EXPECT_EQ(cli("DIR SUB\\A?"), 0);
  EXPECT_EQ(console->out,
            "Directory of  C:\\SUB\n\n"
            "A1              A2              A3              A4              A5          \n");
  z.filing.adfs_not_dos_names = 1;
  EXPECT_EQ(cli("DIR SUB"), 0);
  EXPECT_EQ(console->out, listing);
  // The command must leave the name mode as it found it, or later lines would read their names by
  // the wrong rules.
  EXPECT_EQ(z.filing.adfs_not_dos_names, 1);
  EXPECT_EQ(cli("DIR SUB/X"), kErrBadName);
  EXPECT_EQ(console->err, "Vantrel: DIR: Bad ADFS name.\n");
}

TEST_F(FilingCommandsTest, DirWithoutALeafListsTheCurrentDirectoryOrTheRoot) {
  host_mkdir("SUB");
  host_write("ROOT.TXT", "");
  ASSERT_EQ(adfs_set_cdir(z, "\\SUB\\"), 0);
  host_write("SUB\\IN.TXT", "");
  // The root has no . and .. entries, and its heading keeps the backslash that the heading of SUB
  // lacks.
  const std::string root = "Directory of  C:\\\n\nROOT.TXT        SUB             \n";
  for (const char* line : {"DIR \\", "DIR C:\\"}) {
    EXPECT_EQ(cli(line), 0) << line;
    EXPECT_EQ(console->out, root) << line;
  }
  EXPECT_EQ(cli("DIR"), 0);
  EXPECT_EQ(console->out,
            "Directory of  C:\\SUB\n\n.               ..              IN.TXT          \n");
  EXPECT_NE(cli("DIR NONE"), 0);
  EXPECT_EQ(console->err, "Vantrel: DIR: Cannot find 'NONE'.\n");
  // A search that finds nothing still writes one newline to standard output, but no heading.
  EXPECT_EQ(console->out, "\n");
}

TEST_F(FilingCommandsTest, DelGoesThroughEveryPatternAndReportsTheLastFailure) {
  for (const char* f : {"A.BAK", "B.BAK", "KEEP.TXT"}) host_write(f, "x");
  // The second pattern matches nothing, which makes the result nonzero, yet the files of the first
  // pattern are gone.
  EXPECT_NE(cli("DEL *.BAK *.TMP"), 0);
  EXPECT_FALSE(host_exists("A.BAK"));
  EXPECT_FALSE(host_exists("B.BAK"));
  EXPECT_TRUE(host_exists("KEEP.TXT"));
  EXPECT_EQ(console->out, "\n");
  EXPECT_EQ(console->err, "Vantrel: DEL: Cannot find '*.TMP'.\n");

  host_write("LOCKED.TXT", "x");
  host_read_only("LOCKED.TXT");
  EXPECT_NE(cli("DEL LOCKED.TXT"), 0);
  EXPECT_TRUE(host_exists("LOCKED.TXT"));
  // Here the name was found, so the message gives the full path; when nothing matches, it quotes
  // the pattern as typed.
  EXPECT_EQ(console->err, "Vantrel: DEL: Can't delete file 'C:\\LOCKED.TXT'.\n");
}

TEST_F(FilingCommandsTest, InfoShowsTypeAndDateOrTheAddresses) {
  uint64_t stamp = 0;
  map_time_dos_adfs(DateRec{2, 3, 1995}, TimeRec{13, 45, 10, 0}, stamp);
  uint16_t h = 0;
  ASSERT_EQ(adfs_mk_trunc(z, "DATA.TXT", kModeWrite, 0, 0, h), 0);
  put(h, "four");
  // The time stamp is split: the part above 32 bits goes into the low byte of the load address,
  // the rest into the execution address. FFF in the top twelve bits marks the load address as
  // typed, and the next twelve bits, again FFF, are the type INFO shows as <TEXT>.
  ASSERT_EQ(adfs_set_load_exec(z, h, 0xFFFFFF00 | uint32_t(stamp >> 32), uint32_t(stamp)), 0);
  ASSERT_EQ(adfs_close(z, h), 0);
  // 300 bytes appear as 12c in the hexadecimal size column. The file is written without a header,
  // and INFO gives 8000 for both addresses.
  host_write("PROG.AXE", std::string(300, 'p'));
  // Load 0 with execution address FFFFFFFF is shown as <EXEC> and without a date. The size is 0
  // because the header is not counted.
  ASSERT_EQ(adfs_mk_trunc(z, "SCRIPT.AXH", kModeWrite, 0, 0xFFFFFFFF, h), 0);
  ASSERT_EQ(adfs_close(z, h), 0);
  host_mkdir("SUB");

  EXPECT_EQ(cli("INFO"), 0);
  EXPECT_EQ(console->out,
            "DIR: C:\\\n\n"
            " 1 DATA.TXT     RW   00000004 <TEXT>      2-03-1995 13:45:10.00\n"
            " 2 PROG.AXE     RW   0000012c 00008000 00008000\n"
            " 3 SCRIPT.AXH   RW   00000000 <EXEC>\n"
            " 4 SUB          RWD\n");
  // The failed pattern leaves only its newline, and the next one is still listed, numbered from 1.
  EXPECT_NE(cli("INFO NONE*.* PROG.AXE"), 0);
  EXPECT_EQ(console->err, "Vantrel: INFO: Cannot find 'NONE*.*'.\n");
  EXPECT_EQ(console->out, "\nDIR: C:\\\n\n 1 PROG.AXE     RW   0000012c 00008000 00008000\n");
}

TEST_F(FilingCommandsTest, SaveTakesAnEndOrALengthAndOptionalAddresses) {
  // The card sends the block once the PC has opened the transfer and turned pacing on.
  peer.on_write(0, [&](uint8_t v) {
    if (v == kCtlSetM) peer.send(3, "data");
  });
  struct Case {
    const char* line;
    Bytes header;  // register 4: the transfer from coprocessor memory
    uint32_t load, exec;
  };
  for (const Case& c : {
           // Numbers are hexadecimal. +4 from 8000 and the end address 8004 ask for the same four
           // bytes. Without further addresses both default to the start; a fourth number sets only
           // the execution address, as in 9000, and a fifth sets the load address. In the last
           // case the block is still read from 1000, although the file records 2000 and 1040.
           Case{"SAVE F.AXH 8000 +4", {0, 0, 0, 0, 0x80, 0, 0, 5, 0}, 0x8000, 0x8000},
           Case{"SAVE F.AXH 8000 8004 9000", {0, 0, 0, 0, 0x80, 0, 0, 5, 0}, 0x8000, 0x9000},
           Case{"SAVE F.AXH 1000 +4 1040 2000", {0, 0, 0, 0, 0x10, 0, 0, 5, 0}, 0x2000, 0x1040},
       }) {
    EXPECT_EQ(cli(c.line), 0) << c.line;
    EXPECT_EQ(peer.written(4), c.header) << c.line;
    // The data follows the header in an AXH file, so the header is skipped before comparing.
    EXPECT_EQ(host_read("F.AXH").substr(kHeaderSize), "data") << c.line;
    uint16_t h = 0;
    uint32_t load = 0, exec = 0;
    ASSERT_EQ(adfs_open(z, "F.AXH", kModeRead, h), 0);
    ASSERT_EQ(adfs_get_load_exec(z, h, load, exec), 0);
    adfs_close(z, h);
    EXPECT_EQ(load, c.load) << c.line;
    EXPECT_EQ(exec, c.exec) << c.line;
  }
  // These give two, six and two words where three to five are accepted.
  for (const char* bad : {"SAVE F 8000", "SAVE F 8000 +4 1 2 3", "SAVE F x"}) {
    EXPECT_EQ(cli(bad), kErrSyntax) << bad;
    EXPECT_EQ(console->err, "Vantrel: SAVE: Illegal number of arguments.\n") << bad;
    // The count is checked before anything is sent, so the card never sees a half-described
    // transfer.
    EXPECT_TRUE(peer.written(4).empty()) << bad;
  }
}

TEST_F(FilingCommandsTest, LoadGoesToTheFilesOwnAddressOrTheOneGiven) {
  host_write("PROG.AXE", "code");
  EXPECT_EQ(cli("LOAD PROG.AXE"), 0);
  // The leading 1 asks for a transfer into coprocessor memory, where SAVE sends 0. The next byte
  // is 0 and the address follows, high byte first: 0, 0, 80, 0 is 8000, used because this file has
  // no header.
  EXPECT_EQ(peer.written(4), (Bytes{1, 0, 0, 0, 0x80, 0, 0, 5, 0}));
  EXPECT_EQ(peer.written(3), (Bytes{'c', 'o', 'd', 'e'}));
  EXPECT_EQ(cli("LOAD PROG.AXE 9000"), 0);
  EXPECT_EQ(peer.written(4), (Bytes{1, 0, 0, 0, 0x90, 0, 0, 5, 0}));
  EXPECT_EQ(cli("LOAD PROG.AXE 9000 X"), kErrSyntax);
  EXPECT_EQ(console->err, "Vantrel: LOAD: Illegal load address.\n");
  EXPECT_EQ(console->out, "SYNTAX: LOAD filename [startaddr]\n");
  EXPECT_NE(cli("LOAD NONE"), 0);
  EXPECT_EQ(console->err, "Vantrel: LOAD: cannot load 'NONE'.\n");
}

TEST_F(FilingCommandsTest, DirectoriesAreMadeRenamedAndRemoved) {
  // The third name fails because the first has just made ONE; TWO is made all the same.
  EXPECT_NE(cli("MKDIR ONE TWO ONE"), 0);
  EXPECT_EQ(console->err, "Vantrel: MKDIR: cannot make directory 'ONE'.\n");
  EXPECT_TRUE(host_exists("ONE"));
  EXPECT_TRUE(host_exists("TWO"));
  EXPECT_EQ(cli("REN ONE THREE"), 0);
  EXPECT_TRUE(host_exists("THREE"));
  EXPECT_NE(cli("RENAME ONE FOUR"), 0);
  EXPECT_EQ(console->err, "Vantrel: RENAME: Unable to rename 'ONE' to 'FOUR'.\n");
  host_write("FILE", "x");
  // T* matches both THREE and TWO. FILE is no directory, so it stays and makes the result nonzero.
  EXPECT_NE(cli("RD T* FILE"), 0);
  EXPECT_FALSE(host_exists("THREE"));
  EXPECT_FALSE(host_exists("TWO"));
  EXPECT_TRUE(host_exists("FILE"));
  EXPECT_EQ(console->err, "Vantrel: RMDIR: Unable to remove directory 'C:\\FILE'.\n");
}

TEST_F(FilingCommandsTest, SpoolAndExecKeepTheirFileOpenUntilReplaced) {
  EXPECT_EQ(cli("SPOOL"), 0);
  EXPECT_EQ(cli("SPOOL OUT.TXT"), 0);
  // The handle is copied because SPOOL without a name clears the field, and the old number is
  // needed to show that the file was closed.
  const uint16_t spool = z.output.spool_handle;
  ASSERT_NE(spool, 0);
  EXPECT_EQ(cli("SPOOL"), 0);
  EXPECT_EQ(z.output.spool_handle, 0);
  EXPECT_TRUE(bad_adfs_handle(z, spool));
  EXPECT_TRUE(host_exists("OUT.TXT"));
  EXPECT_NE(cli("SPOOL NODIR\\OUT.TXT"), 0);
  EXPECT_EQ(console->err, "Vantrel: SPOOL: Could not open spool file.\n");

  host_write("KEYS.TXT", "k");
  EXPECT_EQ(cli("EXEC KEYS.TXT"), 0);
  const uint16_t exec = z.oscalls.exec_handle;
  ASSERT_NE(exec, 0);
  EXPECT_NE(cli("EXEC NONE"), 0);
  EXPECT_EQ(console->err, "Vantrel: EXEC: Could not open exec file.\n");
  // The old exec file is closed even though the new one cannot be opened, so a failed EXEC leaves
  // none in use.
  EXPECT_EQ(z.oscalls.exec_handle, 0);
  EXPECT_TRUE(bad_adfs_handle(z, exec));
  EXPECT_EQ(cli("EXEC KEYS.TXT"), 0);
  EXPECT_EQ(cli("CLOSE"), 0);
  // The field is read again after CLOSE: whatever it holds now must not name an open file.
  EXPECT_TRUE(bad_adfs_handle(z, z.oscalls.exec_handle));
}

TEST_F(FilingCommandsTest, LibraryAndNameModeSettings) {
  EXPECT_EQ(cli("LIB"), 0);
  EXPECT_EQ(console->out, "LIB: current library path '.\\;C:\\bin\\;C:\\ARM\\LIBRARY\\;'.\n");
  EXPECT_EQ(cli("LIB A:\\"), 0);
  EXPECT_EQ(cli("LIB"), 0);
  EXPECT_EQ(console->out, "LIB: current library path '.\\;A:\\'.\n");
  EXPECT_NE(cli("LIB NOSLASH"), 0);
  EXPECT_EQ(console->err, "Vantrel: LIB: Could not change library path to 'NOSLASH'.\n");
  EXPECT_EQ(cli("ADFS_NAMES"), 0);
  EXPECT_EQ(z.filing.adfs_not_dos_names, 1);
  EXPECT_EQ(console->out, "Using ADFS names.\n");
  EXPECT_EQ(cli("DOS_NAMES"), 0);
  EXPECT_EQ(z.filing.adfs_not_dos_names, 0);
  EXPECT_EQ(console->out, "Using DOS names.\n");
  EXPECT_EQ(cli("FSSTATE"), 0);
  EXPECT_NE(console->out.find("ADFS Filing System State:"), std::string::npos);
}

}  // namespace
}  // namespace resident
