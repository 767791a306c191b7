/*
 * Puts files on the host drive, works on them through handles, and compares the returned codes and
 * the host's bytes. Handles run from 1 to 9 and share one table in z, so what one call opens,
 * moves or closes is seen by the next. Some extensions put a 35-byte header in front of the
 * contents, which lengths, positions and reads leave out; others give fixed addresses or take them
 * from the file's date. Written data is flushed, closed or saved before the host's copy is read.
 */
#include "resident/filing/open_files.h"

#include <gtest/gtest.h>

#include "resident/filing/catalogue.h"
#include "resident/filing/filing_fixture.h"
#include "resident/filing/timeset/timeset.h"
#include "resident/layout.h"

namespace resident {
namespace {

using OpenFilesTest = testing::FilingFixture;

// The length matters to the tests below: 15 characters, 8 for each address, the comma, the bracket
// and two line characters make 35.
constexpr char kHeader8000[] = "ARM-PC_header_(    8000,    8000)\n\r";

TEST_F(OpenFilesTest, NineFilesAtOnceAndTheLowestFreeHandleIsReused) {
  host_write("DATA", "x");
  for (uint16_t want = 1; want <= 9; ++want) {
    uint16_t h = 0;
    ASSERT_EQ(adfs_open(z, "DATA", kModeRead, h), 0);
    EXPECT_EQ(h, want);
  }
  uint16_t h = 0;
  // All nine handles are taken, so the tenth open fails although the file itself could be shared.
  EXPECT_EQ(adfs_open(z, "DATA", kModeRead, h), -112);
  EXPECT_EQ(adfs_close(z, 4), 0);
  ASSERT_EQ(adfs_open(z, "DATA", kModeRead, h), 0);
  EXPECT_EQ(h, 4);
  // Handle 0 stands for all open files.
  EXPECT_EQ(adfs_close(z, 0), 0);
  for (uint16_t k = 1; k <= 9; ++k) EXPECT_TRUE(bad_adfs_handle(z, k));
  EXPECT_EQ(adfs_close(z, 0), 0);  // nothing open
}

TEST_F(OpenFilesTest, HeaderFileKeepsItsAddressesInFrontOfTheContents) {
  uint16_t h = 0;
  ASSERT_EQ(adfs_mk_trunc(z, "PROG.AXH", kModeUpdate, 0x8000, 0x8000, h), 0);
  ASSERT_EQ(adfs_flush(z), 0);  // on the disc under its name, and still open
  EXPECT_EQ(host_read("PROG.AXH"), kHeader8000);
  put(h, "hello");
  uint32_t len = 0, at = 0;
  EXPECT_EQ(adfs_len(z, h, len), 0);
  // The file is 40 bytes on the disc; the 35 of the header are not counted.
  EXPECT_EQ(len, 5u);
  EXPECT_EQ(adfs_lseek(z, h, 0, 0, at), 0);
  EXPECT_EQ(at, 0u);
  uint8_t b = 0;
  EXPECT_EQ(adfs_bget(z, h, b), 0);
  EXPECT_EQ(b, 'h');
  uint32_t load = 0, exec = 0;
  EXPECT_EQ(adfs_get_load_exec(z, h, load, exec), 0);
  EXPECT_EQ(load, 0x8000u);
  EXPECT_EQ(exec, 0x8000u);
  // The header lies in front of the current position, 1, so the call has to move there and come
  // back.
  EXPECT_EQ(adfs_set_load_exec(z, h, 0xFFFF1234, 0xABC), 0);
  EXPECT_EQ(adfs_bget(z, h, b), 0);  // the position survived the rewrite
  EXPECT_EQ(b, 'e');
  EXPECT_EQ(adfs_close(z, h), 0);
  EXPECT_EQ(host_read("PROG.AXH"), "ARM-PC_header_(ffff1234,     abc)\n\rhello");
  // A trailing '&' is a header extension too.
  ASSERT_EQ(adfs_mk_trunc(z, "DATA.X&", kModeWrite, 1, 2, h), 0);
  EXPECT_EQ(adfs_close(z, h), 0);
  EXPECT_EQ(host_read("DATA.X&"), "ARM-PC_header_(       1,       2)\n\r");
}

TEST_F(OpenFilesTest, SeeksThatLandInTheHeaderAreRefusedAndPutBackToTheStart) {
  host_write("PROG.AXH", std::string(kHeader8000) + "abcdef");
  uint16_t h = 0;
  ASSERT_EQ(adfs_open(z, "PROG.AXH", kModeRead, h), 0);
  uint32_t at = 99;
  EXPECT_EQ(adfs_lseek(z, h, 4, 0, at), 0);
  EXPECT_EQ(at, 4u);
  // From position 4, going back 10 would land at -6, inside the header at byte 29 of the file. The
  // call fails, and the position becomes 0 and does not stay at 4.
  EXPECT_EQ(adfs_lseek(z, h, static_cast<uint32_t>(-10), 1, at), -153);
  EXPECT_EQ(at, 0u);
  uint8_t b = 0;
  EXPECT_EQ(adfs_bget(z, h, b), 0);
  EXPECT_EQ(b, 'a');
  // The contents are 6 bytes long, so 7 back from the end is one byte into the header and 6 back
  // is exactly the start.
  EXPECT_EQ(adfs_lseek(z, h, static_cast<uint32_t>(-7), 2, at), -153);
  EXPECT_EQ(adfs_lseek(z, h, static_cast<uint32_t>(-6), 2, at), 0);
  EXPECT_EQ(at, 0u);
  // Without a header a position before the file is refused the same way.
  host_write("PLAIN", "xyz");
  uint16_t p = 0;
  ASSERT_EQ(adfs_open(z, "PLAIN", kModeRead, p), 0);
  // The offset 0xFFFFFFFF counts as -1 even from the start of the file.
  EXPECT_EQ(adfs_lseek(z, p, static_cast<uint32_t>(-1), 0, at), -153);
  EXPECT_EQ(adfs_bget(z, p, b), 0);
  EXPECT_EQ(b, 'x');
  // Past the end is allowed, as DOS allows it; the length stays.
  EXPECT_EQ(adfs_lseek(z, p, 100, 0, at), 0);
  EXPECT_EQ(at, 100u);
  uint32_t len = 0;
  EXPECT_EQ(adfs_len(z, p, len), 0);
  EXPECT_EQ(len, 3u);
  int eof = 0;
  // The end of file is reported for a position beyond the length, 100 against 3, and not only for
  // one equal to it.
  EXPECT_EQ(adfs_eof(z, p, eof), 0);
  EXPECT_EQ(eof, 1);
}

TEST_F(OpenFilesTest, HeaderAccessNeedsTheRightOpenMode) {
  uint16_t h = 0;
  ASSERT_EQ(adfs_mk_trunc(z, "PROG.AXH", kModeWrite, 0x8000, 0x8000, h), 0);
  uint32_t load = 0, exec = 0;
  EXPECT_EQ(adfs_get_load_exec(z, h, load, exec), -270);
  // New addresses need update mode: a handle open only for writing is refused with the same code
  // as one open only for reading.
  EXPECT_EQ(adfs_set_load_exec(z, h, 1, 2), -260);
  EXPECT_EQ(adfs_close(z, h), 0);
  ASSERT_EQ(adfs_open(z, "PROG.AXH", kModeRead, h), 0);
  EXPECT_EQ(adfs_set_load_exec(z, h, 1, 2), -260);
  EXPECT_EQ(adfs_get_load_exec(z, h, load, exec), 0);
  EXPECT_EQ(adfs_close(z, h), 0);
  // A read-only handle cannot carry a new header: the file just made goes again.
  EXPECT_EQ(adfs_mk_trunc(z, "NEW.AXH", kModeRead, 1, 2, h), -105);
  EXPECT_FALSE(host_exists("NEW.AXH"));
  // The failed creation must give its handle back as well as remove the file.
  EXPECT_TRUE(bad_adfs_handle(z, 1));
}

TEST_F(OpenFilesTest, DamagedHeadersAreReportedAndShortOnesHoldNothing) {
  // The 35 characters fill the header's place without matching its text, so the contents start at
  // "data".
  host_write("BAD.AXH", std::string(35, 'z') + "data");
  host_write("CUT.AXH", "ARM-PC_hea");
  uint16_t bad = 0, cut = 0;
  // Opening does not check the header; the damage shows only when the addresses are asked for.
  ASSERT_EQ(adfs_open(z, "BAD.AXH", kModeUpdate, bad), 0);
  uint32_t load = 0, exec = 0, len = 99;
  EXPECT_EQ(adfs_get_load_exec(z, bad, load, exec), -273);
  // A header that is not recognised is not overwritten either, as the unchanged file at the end of
  // the test confirms.
  EXPECT_EQ(adfs_set_load_exec(z, bad, 1, 2), -263);
  uint8_t b = 0;
  EXPECT_EQ(adfs_bget(z, bad, b), 0);  // still at the start of the contents
  EXPECT_EQ(b, 'd');
  ASSERT_EQ(adfs_open(z, "CUT.AXH", kModeRead, cut), 0);
  EXPECT_EQ(adfs_len(z, cut, len), 0);
  // The file has 10 bytes, fewer than a header; 10 - 35 must come out as 0 and not wrap round.
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(adfs_get_load_exec(z, cut, load, exec), -272);
  EXPECT_EQ(adfs_close(z, 0), 0);
  EXPECT_EQ(host_read("BAD.AXH"), std::string(35, 'z') + "data");
}

TEST_F(OpenFilesTest, ReadersShareAFileWritersDoNot) {
  host_write("DATA", "abc");
  uint16_t a = 0, b = 0, c = 0;
  ASSERT_EQ(adfs_open(z, "DATA", kModeRead, a), 0);
  ASSERT_EQ(adfs_open(z, "data", kModeRead, b), 0);
  ASSERT_EQ(adfs_open(z, "DATA", kModeUpdate, c), 0);
  // The update open went through beside two readers, but a further open for writing is refused,
  // also when the file is named by its full path.
  EXPECT_EQ(adfs_open(z, "C:\\DATA", kModeWrite, c), -118);
  EXPECT_EQ(adfs_rm(z, "DATA"), -111);
  // The refusal has to come before the file is emptied; "abc" is still there after the close.
  EXPECT_EQ(adfs_mk_trunc(z, "DATA", kModeWrite, 0, 0, c), -106);
  EXPECT_EQ(adfs_close(z, 0), 0);
  EXPECT_EQ(host_read("DATA"), "abc");
  EXPECT_EQ(adfs_rm(z, "DATA"), 0);
  EXPECT_FALSE(host_exists("DATA"));
  EXPECT_EQ(adfs_rm(z, "DATA"), -329);
}

TEST_F(OpenFilesTest, ReadingAtTheEnd) {
  host_write("DATA", "0123456789abcd");
  uint16_t h = 0, done = 0;
  ASSERT_EQ(adfs_open(z, "DATA", kModeRead, h), 0);
  uint32_t at = 0;
  ASSERT_EQ(adfs_lseek(z, h, 10, 0, at), 0);
  // 4 of the 10 bytes lie before the end of the 14-byte file. They are delivered and counted
  // although the call returns the end-of-file code.
  EXPECT_EQ(adfs_read(z, h, layout::kIoBuffer, 10, done), -132);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(z.pc.read_string(layout::kIoBuffer, 4), "abcd");
  uint8_t b = 0;
  EXPECT_EQ(adfs_bget(z, h, b), -156);
  EXPECT_EQ(adfs_read(z, h, layout::kIoBuffer, 1, done), -132);
  EXPECT_EQ(done, 0);
  // A file open for writing only cannot be read: that is no end of file.
  uint16_t w = 0;
  ASSERT_EQ(adfs_open(z, "DATA", kModeWrite, w), 0);
  EXPECT_EQ(adfs_read(z, w, layout::kIoBuffer, 1, done), -133);
  EXPECT_EQ(adfs_bget(z, w, b), -155);
  EXPECT_EQ(adfs_bput(z, h, 'x'), -165);  // and a reader cannot write
}

TEST_F(OpenFilesTest, WritesAndAnEmptyWriteThatCutsNothing) {
  uint16_t h = 0, done = 0;
  ASSERT_EQ(adfs_mk_trunc(z, "OUT", kModeWrite, 0, 0, h), 0);
  put(h, "abcdef");
  uint32_t at = 0;
  ASSERT_EQ(adfs_lseek(z, h, 2, 0, at), 0);
  // DOS itself cuts a file at the current position when asked to write zero bytes, which here
  // would leave "ab"; the call must not pass that on.
  EXPECT_EQ(adfs_write(z, h, layout::kIoBuffer, 0, done), 0);
  EXPECT_EQ(adfs_bput(z, h, 'X'), 0);
  EXPECT_EQ(adfs_close(z, h), 0);
  EXPECT_EQ(host_read("OUT"), "abXdef");
  // Creating an existing file empties it.
  ASSERT_EQ(adfs_mk_trunc(z, "OUT", kModeUpdate, 0, 0, h), 0);
  uint32_t len = 1;
  EXPECT_EQ(adfs_len(z, h, len), 0);
  EXPECT_EQ(len, 0u);
}

TEST_F(OpenFilesTest, FixedAndDateStampedAddresses) {
  host_write("A.AX1", "");
  host_write("A.AXE", "");
  host_write("A.AXM", "");
  uint16_t h1 = 0, h2 = 0, h3 = 0;
  ASSERT_EQ(adfs_open(z, "A.AX1", kModeRead, h1), 0);
  ASSERT_EQ(adfs_open(z, "a.axe", kModeRead, h2), 0);
  ASSERT_EQ(adfs_open(z, "A.AXM", kModeUpdate, h3), 0);
  uint32_t load = 0, exec = 0;
  EXPECT_EQ(adfs_get_load_exec(z, h1, load, exec), 0);
  EXPECT_EQ(load, 0x1000u);
  EXPECT_EQ(exec, 0x1000u);
  EXPECT_EQ(adfs_get_load_exec(z, h2, load, exec), 0);
  EXPECT_EQ(load, 0x8000u);
  // Setting a fixed address to the value it already has succeeds; any difference, as in the next
  // line, is refused.
  EXPECT_EQ(adfs_set_load_exec(z, h1, 0x1000, 0x1000), 0);
  EXPECT_EQ(adfs_set_load_exec(z, h2, 0x8000, 0x8001), -175);
  // A date stamp needs a load address that starts with FFF, and this one starts with FFE.
  EXPECT_EQ(adfs_set_load_exec(z, h3, 0xFFE00000, 0), -174);
  // 14 August 1987 12:30:31.57 keeps its date and the even second below.
  uint64_t stamp = 0;
  map_time_dos_adfs({14, 8, 1987}, {12, 30, 31, 57}, stamp);
  const auto high = static_cast<uint32_t>(stamp >> 32);
  // The stamp has 40 bits: the top 8 go into the low byte of the load address and the other 32
  // into the execution address. The 0x123 between FFF and the stamp is not kept.
  EXPECT_EQ(adfs_set_load_exec(z, h3, 0xFFF12300 | high, static_cast<uint32_t>(stamp)), 0);
  EXPECT_EQ(adfs_close(z, h3), 0);
  ASSERT_EQ(adfs_open(z, "A.AXM", kModeRead, h3), 0);
  EXPECT_EQ(adfs_get_load_exec(z, h3, load, exec), 0);
  uint64_t even = 0;
  map_time_dos_adfs({14, 8, 1987}, {12, 30, 30, 0}, even);
  // The middle digits come back as FFE whatever was set.
  EXPECT_EQ(load, 0xFFFFFE00 | static_cast<uint32_t>(even >> 32));
  EXPECT_EQ(exec, static_cast<uint32_t>(even));
}

TEST_F(OpenFilesTest, BadHandlesAndModesGiveEachCallsOwnCode) {
  host_write("DATA", "abc");
  uint16_t open = 0;
  ASSERT_EQ(adfs_open(z, "DATA", kModeRead, open), 0);
  // These are handle 0, two free ones, of which 9 is the last valid, the first one past the table
  // and the largest value.
  for (uint16_t h : {uint16_t{0}, uint16_t{2}, uint16_t{9}, uint16_t{10}, uint16_t{0xFFFF}}) {
    uint16_t done = 0, mode = 0;
    uint32_t v = 0, w = 0;
    int flag = 0;
    uint8_t b = 0;
    // Closing handle 0 would succeed and also close DATA, whose handle is needed further down.
    if (h != 0) {
      EXPECT_EQ(adfs_close(z, h), -121);
    }
    EXPECT_EQ(adfs_read(z, h, layout::kIoBuffer, 1, done), -131);
    EXPECT_EQ(adfs_write(z, h, layout::kIoBuffer, 1, done), -141);
    EXPECT_EQ(adfs_lseek(z, h, 0, 0, v), -151);
    EXPECT_EQ(adfs_len(z, h, v), -126);
    EXPECT_EQ(adfs_eof(z, h, flag), -123);
    EXPECT_EQ(adfs_bget(z, h, b), -155);
    EXPECT_EQ(adfs_bput(z, h, 0), -165);
    EXPECT_EQ(adfs_get_open_mode(z, h, mode), -203);
    EXPECT_EQ(adfs_get_load_exec(z, h, v, w), -170);
    EXPECT_EQ(adfs_set_load_exec(z, h, v, w), -172);
  }
  uint16_t h = 0;
  EXPECT_EQ(adfs_open(z, "DATA", 3, h), -117);
  // An invalid mode must be noticed before the existing file is emptied; the last line of the test
  // checks its contents.
  EXPECT_EQ(adfs_mk_trunc(z, "DATA", 3, 0, 0, h), -107);
  EXPECT_EQ(adfs_open(z, "BAD NAME", kModeRead, h), -113);
  // A goes down one level and the two ".." go up two, which leads above the root.
  EXPECT_EQ(adfs_mk_trunc(z, "A\\..\\..\\X", kModeWrite, 0, 0, h), -101);
  EXPECT_EQ(adfs_mk_trunc(z, "*.X", kModeWrite, 0, 0, h), -104);  // wild: DOS refuses it
  EXPECT_EQ(adfs_rm(z, "..\\X"), -110);
  EXPECT_EQ(adfs_open(z, "MISSING", kModeRead, h), -116);
  EXPECT_EQ(adfs_mk_trunc(z, "NODIR\\X", kModeWrite, 0, 0, h), -104);
  uint16_t mode = 9;
  EXPECT_EQ(adfs_get_open_mode(z, open, mode), 0);
  EXPECT_EQ(mode, kModeRead);
  EXPECT_EQ(host_read("DATA"), "abc");
}

TEST_F(OpenFilesTest, ReadOnlyFilesOpenForReadingOnly) {
  host_write("LOCKED", "abc");
  host_read_only("LOCKED");
  uint16_t h = 0;
  // Update mode includes writing, so DOS refuses it, and the code is the same as for a file that
  // is not there.
  EXPECT_EQ(adfs_open(z, "LOCKED", kModeUpdate, h), -116);
  EXPECT_EQ(adfs_mk_trunc(z, "LOCKED", kModeWrite, 0, 0, h), -104);
  EXPECT_EQ(adfs_rm(z, "LOCKED"), -329);
  EXPECT_EQ(adfs_open(z, "LOCKED", kModeRead, h), 0);
  EXPECT_EQ(host_read("LOCKED"), "abc");
}

TEST_F(OpenFilesTest, FilesAreClosedBetweenVisitsAndReopenedWhereTheyWere) {
  host_write("KEEP", "0123456789");
  host_write("GONE", "abc");
  uint16_t keep = 0, gone = 0, out = 0;
  ASSERT_EQ(adfs_open(z, "KEEP", kModeRead, keep), 0);
  ASSERT_EQ(adfs_open(z, "GONE", kModeRead, gone), 0);
  ASSERT_EQ(adfs_mk_trunc(z, "OUT", kModeWrite, 0, 0, out), 0);
  uint32_t at = 0;
  ASSERT_EQ(adfs_lseek(z, keep, 6, 0, at), 0);
  put(out, "written");
  EXPECT_EQ(adfs_save_all_open(z), 0);
  EXPECT_EQ(host_read("OUT"), "written");  // on the disc once the handle is given up
  // The host can remove the file now because no handle holds it between save and restore.
  host_remove("GONE");
  z.core.using_stdio = 1;
  // One file that cannot be reopened makes the whole call return -1, but the others are restored
  // and usable, as the reads and writes below show.
  EXPECT_EQ(adfs_restore_all_open(z), -1);
  EXPECT_EQ(console->err, "Vantrel: Failed to reopen file 'C:\\GONE'\n");
  EXPECT_TRUE(bad_adfs_handle(z, gone));
  uint8_t b = 0;
  EXPECT_EQ(adfs_bget(z, keep, b), 0);
  EXPECT_EQ(b, '6');
  // The mark lands after "written", so the file was reopened at position 7 and not emptied.
  EXPECT_EQ(adfs_bput(z, out, '!'), 0);
  EXPECT_EQ(adfs_close(z, 0), 0);
  EXPECT_EQ(host_read("OUT"), "written!");
}

TEST_F(OpenFilesTest, ExtensionNatures) {
  struct Case {
    const char* name;
    uint16_t nature;
  };
  // Only the extension of the last component counts, in either case of letters, so the AXH of the
  // directory in "C:\D.AXH\A" has no effect. No extension and an empty one give the same nature as
  // an ordinary one such as TXT.
  for (const Case& c : {Case{"C:\\A.AX1", 1},
                        {"C:\\A.axe", 2},
                        {"C:\\A.AXM", 3},
                        {"C:\\A.TXT", 4},
                        {"C:\\A", 4},
                        {"C:\\A.", 4},
                        {"C:\\A.AXH", 5},
                        {"C:\\A.B&", 6},
                        {"C:\\A.&", 6},
                        {"C:\\A.AXR", 7},
                        {"C:\\D.AXH\\A", 4}}) {
    EXPECT_EQ(extension_nature(c.name), c.nature) << c.name;
  }
}

}  // namespace
}  // namespace resident
