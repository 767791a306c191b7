/*
 * Exercises the filing calls that work on names rather than on open files: the current directory
 * and library list, attributes, making, removing and renaming, and the two kinds of search. Each
 * test acts on a temporary host folder mounted as C:, then compares the call's return code with
 * the state left in z.filing or on the host. Failures have their own negative codes, so a test can
 * tell which step refused. Both searches keep their state between calls and must be ended before
 * another can start.
 */
#include "resident/filing/catalogue.h"

#include <gtest/gtest.h>

#include "resident/filing/filing_fixture.h"
#include "resident/filing/open_files.h"
#include "resident/layout.h"

namespace resident {
namespace {

using CatalogueTest = testing::FilingFixture;

TEST_F(CatalogueTest, InitTakesDosDriveAndDirectoryAndTheStateDumpShowsThem) {
  host_mkdir("ARM");
  dos_chdir("\\ARM");
  ASSERT_EQ(adfs_init(z), 0);
  host_write("ARM\\DEMO.AXH", "");
  uint16_t h = 0;
  // DEMO.AXH is empty, so the offset of 35 in the dump cannot come from its contents. It is the
  // length of the header line that stands at the front of an .AXH file.
  ASSERT_EQ(adfs_open(z, "DEMO.AXH", kModeRead, h), 0);
  z.core.using_stdio = 1;
  debug_print_adfs_state(z);
  EXPECT_EQ(console->out,
            "\nADFS Filing System State:\n\n"
            "    Current drive = 2\n"
            "    Current directory = \\ARM\\\n"
            "    Current library = .\\;C:\\bin\\;C:\\ARM\\LIBRARY\\;\n"
            "    ADFS to DOS name conversion = 0\n"
            "\nADFS open files:\n"
            "\n"
            "    File name: C:\\ARM\\DEMO.AXH\n"
            "    ADFS handle: 1\n"
            "    DOS handle: " +
                std::to_string(z.filing.adfs_files[1].dos_handle) +
                "\n"
                "    DOS open mode: 0\n"
                "    File extention nature: 5\n"
                "    ADFS file pointer offset: 35\n"
                "\n");
  // Initialisation forgets the table without closing anything.
  dos_chdir("\\");
  ASSERT_EQ(adfs_init(z), 0);
  EXPECT_EQ(z.filing.cur_dir.view(), "\\");
  EXPECT_TRUE(bad_adfs_handle(z, 1));
  // Entry 0 is in use even in a fresh table, which is why the first file opened above got handle
  // 1.
  EXPECT_EQ(z.filing.adfs_files[0].in_use, 1);
}

TEST_F(CatalogueTest, LibraryListsAreCheckedEntryByEntry) {
  struct Case {
    const char* list;
    int code;
    // The list expected afterwards, with the current directory put in front; null where the list
    // is refused and the old one must stay.
    const char* result;
  };
  // This list also lacks the closing backslash that earns -223, so -222 shows that the length is
  // checked first.
  const std::string long_list(124, 'A');
  const Case cases[] = {
      {"D:\\TOOLS\\", 0, ".\\;D:\\TOOLS\\"},
      {"A:;C:\\X\\;", 0, ".\\;A:;C:\\X\\;"},
      {"D:\\TOOLS", -223, nullptr},
      {"*\\", -223, nullptr},
      {"..\\..\\", -223, nullptr},
      {"A:\\;;junk that is never read", 0, ".\\;A:\\;;junk that is never read"},
      {long_list.c_str(), -222, nullptr},
  };
  for (const Case& c : cases) {
    // Each case starts from the default, so a refused list is not compared with one accepted
    // earlier.
    z.filing.lib_list.set(kDefaultLibrary);
    EXPECT_EQ(adfs_set_lib(z, c.list), c.code) << c.list;
    std::string list;
    adfs_get_lib(z, list);
    EXPECT_EQ(list, c.result ? c.result : kDefaultLibrary) << c.list;
  }
}

TEST_F(CatalogueTest, CurrentDirectoryChangesOnlyToDirectoriesThatExist) {
  host_mkdir("ARM");
  host_mkdir("ARM\\SUB.DIR");
  host_write("FILE", "");
  EXPECT_EQ(adfs_set_cdir(z, "ARM\\"), 0);
  EXPECT_EQ(z.filing.cur_dir.view(), "\\ARM\\");
  EXPECT_EQ(adfs_set_cdir(z, "SUB.DIR\\"), 0);
  EXPECT_EQ(z.filing.cur_dir.view(), "\\ARM\\SUB.DIR\\");
  // A well-formed name that leads to no directory gives -181, even when a file has that name; a
  // name without its final backslash or with a blank in it gives -180.
  EXPECT_EQ(adfs_set_cdir(z, "C:\\NOSUCH\\"), -181);
  EXPECT_EQ(adfs_set_cdir(z, "\\FILE\\"), -181);
  EXPECT_EQ(adfs_set_cdir(z, "\\ARM"), -180);
  EXPECT_EQ(adfs_set_cdir(z, "\\A B\\"), -180);
  EXPECT_EQ(z.filing.cur_dir.view(), "\\ARM\\SUB.DIR\\");
  EXPECT_EQ(adfs_set_cdir(z, "A:\\"), 0);
  EXPECT_EQ(z.filing.cur_drive, 0);
  EXPECT_EQ(z.filing.cur_dir.view(), "\\");
  EXPECT_EQ(adfs_set_cdir(z, "C:\\NOSUCH\\"), -181);
  EXPECT_EQ(z.filing.cur_drive, 0);  // the drive stays as it was
  // ADFS names: the directory found is asked for by its DOS name, not translated again.
  z.filing.adfs_not_dos_names = 1;
  // Drive 2 is C:, $ is the root, a dot separates directories and # stands for the dot within a
  // DOS name, so this is C:\ARM\SUB.DIR\.
  EXPECT_EQ(adfs_set_cdir(z, ":2.$.ARM.SUB#DIR."), 0);
  EXPECT_EQ(z.filing.cur_drive, 2);
  EXPECT_EQ(z.filing.cur_dir.view(), "\\ARM\\SUB.DIR\\");
  EXPECT_EQ(adfs_set_cdir(z, "^.^."), 0);
  EXPECT_EQ(z.filing.cur_dir.view(), "\\");
  // Drives count from A: as 0, so Z: is 25 and 26 is the first number refused.
  EXPECT_EQ(adfs_set_cdr(z, 26), -137);
}

TEST_F(CatalogueTest, AttributesFollowTheDosReadOnlyBit) {
  host_write("LOCKED", "");
  host_read_only("LOCKED");
  host_write("OPEN", "");
  host_mkdir("DIR");
  AdfsAtts a;
  ASSERT_EQ(adfs_get_atts(z, "LOCKED", a), 0);
  EXPECT_TRUE(a.readable);
  EXPECT_FALSE(a.writable);
  EXPECT_TRUE(a.locked);
  EXPECT_FALSE(a.directory);
  ASSERT_EQ(adfs_get_atts(z, "OPEN", a), 0);
  EXPECT_TRUE(a.writable);
  EXPECT_FALSE(a.locked);
  ASSERT_EQ(adfs_get_atts(z, "DIR", a), 0);
  EXPECT_TRUE(a.directory);
  // A DOS root has no directory entry to read attributes from, yet it must still answer as a
  // writable directory.
  ASSERT_EQ(adfs_get_atts(z, "\\", a), 0);
  EXPECT_TRUE(a.directory && a.writable && !a.locked);
  EXPECT_EQ(adfs_set_atts(z, "LOCKED", {true, true, false, false}), 0);
  ASSERT_EQ(adfs_get_atts(z, "LOCKED", a), 0);
  EXPECT_TRUE(a.writable);
  // Clearing writable is enough to set the read-only bit, even with locked left false; the refused
  // open below shows it.
  EXPECT_EQ(adfs_set_atts(z, "OPEN", {true, false, false, false}), 0);
  uint16_t h = 0;
  EXPECT_EQ(adfs_open(z, "OPEN", kModeWrite, h), -116);
  EXPECT_EQ(adfs_get_atts(z, "MISSING", a), -347);
  EXPECT_EQ(adfs_get_atts(z, "NODIR\\X", a), -348);
  EXPECT_EQ(adfs_get_atts(z, "A*B", a), -348);  // DOS refuses the wildcard
  // The second .. would climb above the root, so the name itself is refused, with a code different
  // from those for a failed lookup.
  EXPECT_EQ(adfs_get_atts(z, "A\\..\\..", a), -135);
  EXPECT_EQ(adfs_set_atts(z, "MISSING", a), -352);
  EXPECT_EQ(adfs_set_atts(z, "A B", a), -136);
  uint8_t mask = 0;
  atts_to_dos_mask({true, false, true, true}, mask);
  // Read-only is 0x01 and directory is 0x10.
  EXPECT_EQ(mask, 0x11);
}

TEST_F(CatalogueTest, DirectoriesAreMadeRemovedAndRenamed) {
  EXPECT_EQ(adfs_mkdir(z, "NEW"), 0);
  EXPECT_TRUE(host_exists("NEW"));
  EXPECT_EQ(adfs_mkdir(z, "NEW"), -371);
  EXPECT_EQ(adfs_mkdir(z, "NODIR\\NEW"), -370);
  // A wildcard in the last part fails with the same code as a missing parent; one in an earlier
  // part, as in the next call, gets the code for a bad name.
  EXPECT_EQ(adfs_mkdir(z, "A?"), -370);
  EXPECT_EQ(adfs_mkdir(z, "A?\\B"), -185);
  host_write("NEW\\F", "x");
  EXPECT_EQ(adfs_rmdir(z, "NEW"), -374);  // not empty
  EXPECT_EQ(adfs_rmdir(z, "GONE"), -373);
  EXPECT_EQ(adfs_rmdir(z, "\\.."), -186);
  EXPECT_EQ(adfs_rename(z, "NEW\\F", "NEW\\G"), 0);
  EXPECT_EQ(host_read("NEW\\G"), "x");
  EXPECT_EQ(adfs_rename(z, "NEW\\MISSING", "NEW\\H"), -378);
  host_write("NEW\\H", "y");
  EXPECT_EQ(adfs_rename(z, "NEW\\G", "NEW\\H"), -380);
  EXPECT_EQ(adfs_rename(z, "NEW\\G", "A:\\G"), -381);
  EXPECT_EQ(adfs_rename(z, "NEW\\G", "BAD NAME"), -231);
  // After three refused renames the source must still be in place with its contents.
  EXPECT_EQ(host_read("NEW\\G"), "x");
  host_remove("NEW\\G");
  host_remove("NEW\\H");
  EXPECT_EQ(adfs_rmdir(z, "NEW"), 0);
  EXPECT_FALSE(host_exists("NEW"));
  EXPECT_EQ(adfs_flush(z), 0);
}

TEST_F(CatalogueTest, DirectorySearchGivesFullNamesAndOneSearchAtATime) {
  host_mkdir("ARM");
  host_write("ARM\\DEMO.AXE", "");
  host_write("ARM\\OTHER.AXE", "");
  host_write("ARM\\NOTE.TXT", "");
  // The caller's transfer area has to be current again once adfs_find_end returns.
  const pc::FarPtr callers_dta = dta();
  std::vector<std::string> names;
  std::string full;
  ASSERT_EQ(adfs_find(z, "ARM\\*.AXE", z.filing.adfs_no_atts, full), 0);
  // adfs_find already delivers the first match, so it is stored before adfs_find_next is asked for
  // more.
  do names.push_back(full);
  while (adfs_find_next(z, full) == 0);
  std::string other;
  // Running out of matches does not end the search: a new one is refused until adfs_find_end.
  EXPECT_EQ(adfs_find(z, "*.*", z.filing.adfs_no_atts, other), -356);
  EXPECT_EQ(adfs_find_end(z), 0);
  EXPECT_EQ(dta(), callers_dta);
  // The order of the matches is not part of the check.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\ARM\\DEMO.AXE", "C:\\ARM\\OTHER.AXE"}));
  EXPECT_EQ(adfs_find_end(z), -364);
  EXPECT_EQ(adfs_find_next(z, full), -361);
  EXPECT_EQ(adfs_find(z, "ARM\\*.X", z.filing.adfs_no_atts, full), -358);
  EXPECT_EQ(adfs_find_end(z), 0);  // a failed search is ended all the same
  // Unlike a search without matches, a refused name never starts one, so there is nothing to end.
  EXPECT_EQ(adfs_find(z, "A*\\X", z.filing.adfs_no_atts, full), -296);
  EXPECT_EQ(adfs_find_end(z), -364);
}

TEST_F(CatalogueTest, LibrarySearchWalksTheListInOrder) {
  host_mkdir("ARM");
  host_mkdir("ARM\\LIBRARY");
  host_mkdir("BIN");
  host_write("ARM\\LIBRARY\\PROG.AXE", "");
  z.core.using_stdio = 1;
  ASSERT_EQ(adfs_find_lib_start(z, "PROG.AXE", z.filing.adfs_no_atts), 0);
  EXPECT_EQ(adfs_find_lib_start(z, "PROG.AXE", z.filing.adfs_no_atts), -216);
  std::string full;
  EXPECT_EQ(adfs_find_lib_next(z, full), 0);
  EXPECT_EQ(full, "C:\\ARM\\LIBRARY\\PROG.AXE");
  // An exhausted walk returns -213 without a message and stays in progress until it is ended.
  EXPECT_EQ(adfs_find_lib_next(z, full), -213);
  EXPECT_EQ(adfs_find_lib_end(z), 0);
  EXPECT_EQ(adfs_find_lib_end(z), -218);
  EXPECT_EQ(adfs_find_lib_next(z, full), -217);
  EXPECT_EQ(console->err,
            "Vantrel: find_lib_start:    Already in progress.\n"
            "Vantrel: adfs_find_lib_end:    Not in progress.\n"
            "Vantrel: adfs_find_lib_next:    Not in progress.\n");
  // The current directory comes first; a match there hides the library's.
  host_write("PROG.AXE", "");
  ASSERT_EQ(adfs_find_lib_start(z, "PROG.AXE", z.filing.adfs_no_atts), 0);
  EXPECT_EQ(adfs_find_lib_next(z, full), 0);
  EXPECT_EQ(full, "C:\\PROG.AXE");
  EXPECT_EQ(adfs_find_lib_next(z, full), 0);
  EXPECT_EQ(full, "C:\\ARM\\LIBRARY\\PROG.AXE");
  EXPECT_EQ(adfs_find_lib_end(z), 0);
  // Ending the library walk must also leave no directory search active and the heap intact.
  EXPECT_FALSE(z.filing.search.active);
  EXPECT_EQ(heap_check(z), 0);
}

TEST_F(CatalogueTest, LibrarySearchCopesWithABrokenListAndAFullHeap) {
  // Set directly, because adfs_set_lib would refuse this list. The start succeeds, and the bad
  // entry is met only when the walk gets past the current directory.
  z.filing.lib_list.set(".\\;NOT A DIR;");
  std::string full;
  ASSERT_EQ(adfs_find_lib_start(z, "X", z.filing.adfs_no_atts), 0);
  EXPECT_EQ(adfs_find_lib_next(z, full), -211);
  EXPECT_EQ(adfs_find_lib_end(z), 0);
  // Shrinking sizes use up the large blocks first and then the remnants, until even a request for
  // 0 bytes fails.
  for (uint16_t size : {1024, 16, 0})
    while (m_malloc(z, size) != 0) {
    }
  z.core.using_stdio = 1;
  EXPECT_EQ(adfs_find_lib_start(z, "X", z.filing.adfs_no_atts), -219);
  EXPECT_EQ(console->err, "Vantrel: find_lib_start:    Out of memory.\n");
  EXPECT_FALSE(z.filing.lib.in_progress);
  uint16_t h = 0;
  host_write("X", "");
  EXPECT_EQ(adfs_open(z, "X", kModeRead, h), -114);
  // The call must fail before it creates anything, so no Y may appear on the host.
  EXPECT_EQ(adfs_mk_trunc(z, "Y", kModeWrite, 0, 0, h), -103);
  EXPECT_FALSE(host_exists("Y"));
}

}  // namespace
}  // namespace resident
