// The handle functions through INT 21h: create, open, read, write, seek, close, delete,
// stamps, status, and the handle tables of processes.
#include <fcntl.h>
#include <sys/stat.h>

#include "pc/dos/dos_fixture.h"
#include "pc/dos/stamp.h"
#include "pc/psp.h"

namespace pc::testing {
namespace {

using FilesTest = DosTest;

TEST_F(FilesTest, CreateWriteSeekReadRoundTrip) {
  const uint16_t h = create("C:\\NOTES.TXT");
  EXPECT_EQ(h, 5);  // 0-4 are the standard devices
  EXPECT_EQ(write(h, "hello world").ax, 11);
  // Origin 2 counts from the end, so an offset of 0 answers with the file's length.
  const Regs end = seek(h, 2, 0);
  EXPECT_EQ(end.ax, 11);
  EXPECT_EQ(end.dx, 0);
  seek(h, 0, 6);
  EXPECT_EQ(read(h, 100), "world");  // a short count is not an error
  EXPECT_EQ(read(h, 100), "");       // nor is the end of the file
  EXPECT_EQ(close(h), 0);
  EXPECT_EQ(read_file(root / "NOTES.TXT"), "hello world");
}

TEST_F(FilesTest, DiskResetKeepsOpenFilesAndWhatWasWritten) {
  const uint16_t h = create("C:\\RESET.TXT");
  write(h, "kept");
  Regs r;
  r.ax = 0x0D00;
  EXPECT_FALSE(call(r).cf());
  // The host file is read while the handle is still open, so the bytes must have arrived without
  // the help of a close.
  EXPECT_EQ(read_file(root / "RESET.TXT"), "kept");
  EXPECT_EQ(write(h, "!").ax, 1);  // the handle is still open
  EXPECT_EQ(close(h), 0);
  EXPECT_EQ(read_file(root / "RESET.TXT"), "kept!");
}

TEST_F(FilesTest, NamesMatchHostFilesWhateverTheirCase) {
  write_file(root / "Sub" / "data.bin", "abc");
  const uint16_t h = open("sub\\DATA.bin", 0);
  EXPECT_EQ(read(h, 10), "abc");
  close(h);
  EXPECT_EQ(close(h), 6);  // a closed handle is no handle
}

TEST_F(FilesTest, CreateTruncatesAndNewNamesAreUpperCase) {
  write_file(root / "old.txt", "previous contents");
  close(create("old.txt"));
  // The existing host file is emptied under its own lower-case name; only a name that is new gets
  // upper case.
  EXPECT_EQ(fs::file_size(root / "old.txt"), 0u);
  close(create("new.txt"));
  EXPECT_TRUE(fs::exists(root / "NEW.TXT"));
}

TEST_F(FilesTest, SeekWrapsAtThirtyTwoBitsAndWritesPastTheEndFillWithZeros) {
  const uint16_t h = create("GAP");
  // Position 4 is past the end of the empty file. Writing one byte there makes a file of five, the
  // first four zeros.
  seek(h, 0, 4);
  write(h, "x");
  // The write left the position at 5, so going back 2 gives 3.
  const Regs back = seek(h, 1, -2);
  EXPECT_EQ(back.ax, 3);
  // Below the start is not an error for the seek itself; reads and writes then fail.
  const Regs neg = seek(h, 0, -1);
  EXPECT_FALSE(neg.cf());
  EXPECT_EQ(neg.dx, 0xFFFF);
  EXPECT_EQ(neg.ax, 0xFFFF);
  EXPECT_EQ(error(write(h, "y")), 5);
  // An unknown origin is error 1, a handle that was never opened is 6.
  EXPECT_EQ(error(seek(h, 3, 0)), 1);
  EXPECT_EQ(error(seek(99, 0, 0)), 6);
  close(h);
  // The length is given because the text starts with zero bytes and would otherwise count as
  // empty.
  EXPECT_EQ(read_file(root / "GAP"), std::string("\0\0\0\0x", 5));
}

TEST_F(FilesTest, WriteOfNothingSetsTheLengthAtThePosition) {
  write_file(root / "LONG.DAT", "0123456789");
  const uint16_t h = open("LONG.DAT", 2);
  seek(h, 0, 4);
  // A write of no bytes at 4 cuts the ten bytes to "0123"; the one at 6 below then adds two zeros.
  EXPECT_EQ(write(h, "").ax, 0);
  seek(h, 0, 6);
  write(h, "");  // and extends it the same way
  close(h);
  EXPECT_EQ(read_file(root / "LONG.DAT"), std::string("0123\0\0", 6));
}

TEST_F(FilesTest, AccessModesAreEnforced) {
  write_file(root / "F.TXT", "data");
  const uint16_t r = open("F.TXT", 0);
  EXPECT_EQ(error(write(r, "x")), 5);
  const uint16_t w = open("F.TXT", 1);
  EXPECT_EQ(error(handle_call(0x3F00, w, 4)), 5);
  EXPECT_EQ(write(w, "D").ax, 1);
  const uint16_t shared = open("F.TXT", 0xC0);  // sharing and inheritance bits do not matter
  // The reader sees the new first byte while the writing handle is still open.
  EXPECT_EQ(read(shared, 10), "Data");
  close(shared);
  close(r);
  close(w);
  EXPECT_EQ(read_file(root / "F.TXT"), "Data");
}

TEST_F(FilesTest, OpenAndCreateErrors) {
  write_file(root / "DIR" / "F.TXT", "");
  write_file(root / "RO.TXT", "keep");
  fs::permissions(root / "RO.TXT", fs::perms::owner_read | fs::perms::group_read);
  const struct {
    uint16_t ax;
    const char* name;
    uint16_t cx;
    uint16_t error;
  } cases[] = {
      {0x3D00, "MISSING.TXT", 0, 2}, {0x3D00, "NODIR\\F.TXT", 0, 3},
      {0x3D00, "F.TXT\\X", 0, 3},  // a file is no directory
      {0x3D00, "DIR", 0, 5},         {0x3D03, "DIR\\F.TXT", 0, 12},
      {0x3D01, "RO.TXT", 0, 5},      {0x3D02, "RO.TXT", 0, 5},
      {0x3D00, "*.TXT", 0, 2},       {0x3D00, "BAD|NAME", 0, 2},
      {0x3D00, "Q:\\F.TXT", 0, 3},   {0x3C00, "RO.TXT", 0, 5},
      {0x3C00, "DIR", 0, 5},         {0x3C00, "NODIR\\NEW.TXT", 0, 3},
      {0x3C00, "NEW?.TXT", 0, 3},    {0x3C00, "NEW.TXT", 0x10, 5},
      {0x3C00, "NEW.TXT", 0x08, 5},  {0x3C00, "NEW.TXT", 0x80, 5},
      {0x3C00, "C:\\", 0, 5},
  };
  // Opening gives 2 when only the last part of the path is wrong and 3 when a directory or drive
  // is missing. A wildcard gives 2 to open but 3 to create. Access mode 3 is error 12, and create
  // refuses the attribute bits 08h, 10h and 80h with 5.
  for (const auto& c : cases)
    EXPECT_EQ(error(call_name(c.ax, c.name, c.cx)), c.error)
        << std::hex << c.ax << " " << c.name << " cx " << c.cx;
  // A refused create must neither empty the old file nor leave a new one behind.
  EXPECT_EQ(read_file(root / "RO.TXT"), "keep");
  EXPECT_FALSE(fs::exists(root / "NEW.TXT"));
}

TEST_F(FilesTest, ReadOnlyOfCreateAppliesAtClose) {
  const uint16_t h = create("LOCKED.TXT", 0x01);
  EXPECT_EQ(write(h, "abc").ax, 3);  // the handle itself is read/write
  close(h);
  // Write permission is gone for owner, group and others alike.
  EXPECT_EQ(fs::status(root / "LOCKED.TXT").permissions() & fs::perms::all &
                (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  EXPECT_EQ(error(call_name(0x3D01, "LOCKED.TXT")), 5);
  EXPECT_EQ(error(call_name(0x4100, "LOCKED.TXT")), 5);
}

TEST_F(FilesTest, DeleteRules) {
  write_file(root / "A.TXT", "");
  write_file(root / "D" / "X", "");
  write_file(root / "RO", "");
  fs::permissions(root / "RO", fs::perms::owner_read);
  const struct {
    const char* name;
    uint16_t error;
  } cases[] = {
      {"A.TXT", 0}, {"A.TXT", 2}, {"*.TXT", 3}, {"D", 5},
      {"RO", 5},    {"NUL", 5},   {"NO\\X", 3}, {"D\\X", 0},
  };
  // The order matters: A.TXT is deleted and then missing, and D is tried while X is still in it.
  // NUL is a device, which cannot be deleted.
  for (const auto& c : cases) EXPECT_EQ(error(call_name(0x4100, c.name)), c.error) << c.name;
  EXPECT_TRUE(fs::exists(root / "RO"));
}

TEST_F(FilesTest, StampSetByHandleTakesEffectAtClose) {
  const uint16_t h = create("DATED.TXT");
  write(h, "x");
  Regs r;
  r.ax = 0x5701;
  r.bx = h;
  // The time packs hours from bit 11, minutes from bit 5 and seconds halved, so 20 s is stored as
  // 10. The date packs years since 1980 from bit 9, months from bit 5 and the day.
  r.cx = (13 << 11) | (45 << 5) | 10;          // 13:45:20
  r.dx = ((2001 - 1980) << 9) | (7 << 5) | 4;  // 2001-07-04
  EXPECT_FALSE(call(r).cf());
  write(h, "y");  // a later write does not undo it
  r.ax = 0x5700;
  r = call(r);
  EXPECT_EQ(r.cx, (13 << 11) | (45 << 5) | 10);
  EXPECT_EQ(r.dx, ((2001 - 1980) << 9) | (7 << 5) | 4);
  close(h);
  struct stat st;
  // The stamp is checked on the host file too, after the close, when it has to be there.
  ASSERT_EQ(::stat((root / "DATED.TXT").c_str(), &st), 0);
  EXPECT_EQ(stamp_from_time(st.st_mtime),
            (Stamp{(13 << 11) | (45 << 5) | 10, ((2001 - 1980) << 9) | (7 << 5) | 4}));
  r.ax = 0x5702;
  // The handle is closed by now, yet the answer is 1 and not 6: the subfunction is judged first.
  EXPECT_EQ(error(call(r)), 1);
  r.ax = 0x5700;
  r.bx = 42;
  EXPECT_EQ(error(call(r)), 6);
}

TEST_F(FilesTest, WrittenFilesTakeTheMachinesDateAtClose) {
  write_file(root / "W.TXT", "");
  const uint16_t h = open("W.TXT", 1);
  write(h, "new");
  close(h);
  // The virtual clock starts on 2026-01-01, at the time DOS tells.
  Regs now;
  // The time can be read after the close because the virtual clock moves only when a test advances
  // it.
  now.ax = 0x2C00;
  now = call(now);
  Regs r = call_name(0x3D00, "W.TXT");
  r = handle_call(0x5700, r.ax);
  EXPECT_EQ(r.dx, ((2026 - 1980) << 9) | (1 << 5) | 1);
  EXPECT_EQ(r.cx, (now.ch() << 11) | (now.cl() << 5) | (now.dh() / 2));
}

// While a file is open for writing, its directory entry keeps the date and time DOS gave it
// (at create, or as it stood when the file was opened), however the host's clock moves with
// each write; the close gives it the machine's.
TEST_F(FilesTest, AFileOpenForWritingKeepsTheStampDosGaveIt) {
  const Stamp old{(9 << 11) | (30 << 5), ((2001 - 1980) << 9) | (7 << 5) | 4};
  write_file(root / "OLD.TXT", "o");
  // utimensat() takes the access time first and the modification time second; both are set to the
  // old stamp.
  const timespec times[2] = {{time_from_stamp(old), 0}, {time_from_stamp(old), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root / "OLD.TXT").c_str(), times, 0), 0);
  Regs dta;
  dta.ax = 0x1A00;
  dta.ds = kSeg;
  // The transfer area lies away from kBuf, where write() puts its bytes.
  dta.dx = kBuf + 0x200;
  call(dta);
  const auto listed = [&](const std::string& pattern) {
    const Regs r = call_name(0x4E00, pattern);
    EXPECT_FALSE(r.cf()) << pattern;
    return Stamp{mem().read16(kSeg, kBuf + 0x200 + dta::kTime),
                 mem().read16(kSeg, kBuf + 0x200 + dta::kDate)};
  };
  const auto by_handle = [&](uint16_t h) {
    const Regs r = handle_call(0x5700, h);
    return Stamp{r.cx, r.dx};
  };
  Regs clock;
  clock.ax = 0x2C00;
  clock = call(clock);
  const Stamp now{static_cast<uint16_t>((clock.ch() << 11) | (clock.cl() << 5) | (clock.dh() / 2)),
                  ((2026 - 1980) << 9) | (1 << 5) | 1};
  // If the host's clock gave the same stamp as the machine's, a time taken from the wrong one
  // would go unnoticed.
  ASSERT_NE(stamp_from_time(::time(nullptr)), now) << "the host's date is the machine's";

  const uint16_t made = create("NEW.TXT");
  const uint16_t opened = open("OLD.TXT", 2);
  for (int i = 0; i < 3; ++i) {
    write(made, "more");
    write(opened, "more");
  }
  // An exact name and a wildcard are both tried, since a search must give the same stamp either
  // way.
  for (const char* pattern : {"NEW.TXT", "NEW.*"}) EXPECT_EQ(listed(pattern), now) << pattern;
  for (const char* pattern : {"OLD.TXT", "OLD.*"}) EXPECT_EQ(listed(pattern), old) << pattern;
  EXPECT_EQ(by_handle(made), now);
  EXPECT_EQ(by_handle(opened), old);
  // A second handle on a file that is still being written must also get the stamp DOS holds, not
  // the host's newer one.
  const uint16_t reader = open("OLD.TXT", 0);
  EXPECT_EQ(by_handle(reader), old);
  close(reader);

  close(made);
  close(opened);
  EXPECT_EQ(listed("NEW.TXT"), now);
  EXPECT_EQ(listed("OLD.TXT"), now);
}

TEST_F(FilesTest, TwentyHandlesAProcess) {
  write_file(root / "F", "");
  std::vector<uint16_t> got;
  // A process has 20 handles and five are taken by the standard devices, which leaves 15: numbers
  // 5 to 19.
  for (int i = 0; i < 15; ++i) got.push_back(open("F", 0));
  EXPECT_EQ(got.front(), 5);
  EXPECT_EQ(got.back(), 19);
  EXPECT_EQ(error(call_name(0x3D00, "F")), 4);
  EXPECT_EQ(error(call_name(0x3C00, "G")), 4);
  // With no handle free, create fails before it makes the file.
  EXPECT_FALSE(fs::exists(root / "G"));
  close(9);
  EXPECT_EQ(open("F", 0), 9);  // the lowest free handle comes back first
}

TEST_F(FilesTest, EveryProcessGetsTheStandardHandlesAndLosesItsFiles) {
  write_file(root / "F", "contents");
  // Kept outside the program so that its handle table can still be read after it has ended.
  uint16_t psp = 0;
  pc.run(ProgramSpec{"T", 0x100, 0x1000,
                     [&](Process& p) {
                       psp = p.psp();
                       for (uint16_t h = 0; h < 5; ++h)
                         EXPECT_NE(mem().read8(p.psp(), psp::kHandles + h), 0xFF) << h;
                       // Inside the program, open() uses the program's own table, where 5 is the
                       // first free handle.
                       EXPECT_EQ(open("F", 0), 5);
                       p.printf("from the program\n");
                       return 0;
                     }},
         "");
  // FFh marks a free entry: the end of the program closed the file it had left open.
  EXPECT_EQ(mem().read8(psp, psp::kHandles + 5), 0xFF);
  EXPECT_EQ(console->out, "from the program\n");
  // The prompt's own handles are untouched: its first file is still handle 5.
  EXPECT_EQ(open("F", 0), 5);
}

TEST_F(FilesTest, ResidentProgramsKeepTheirFiles) {
  write_file(root / "F", "");
  uint16_t psp = 0;
  pc.run(ProgramSpec{"TSR", 0x100, 0x1000,
                     [&](Process& p) {
                       psp = p.psp();
                       open("F", 0);
                       Regs r = p.regs();
                       // Function 31h ends the program but keeps it in memory, here 40h paragraphs
                       // or 1 KB.
                       r.ax = 0x3100;
                       r.dx = 0x40;
                       p.int86(0x21, r);
                       return 0;
                     }},
         "");
  // The entry is still in use, whereas an ordinary exit would have set it to FFh.
  EXPECT_NE(mem().read8(psp, psp::kHandles + 5), 0xFF);
}

TEST_F(FilesTest, ConsoleHandlesWriteToTheConsole) {
  EXPECT_EQ(write(1, "out").ax, 3);
  write(2, "err");
  EXPECT_EQ(console->out, "out");
  EXPECT_EQ(console->err, "err");
  const uint16_t h = open("CON", 1);  // the device, in any directory
  write(h, "!");
  EXPECT_EQ(console->out, "out!");
  close(h);
}

TEST_F(FilesTest, StatusOfFilesAndDevices) {
  write_file(root / "F", "ab");
  const uint16_t h = open("F", 0);
  EXPECT_EQ(handle_call(0x4406, h).al(), 0xFF);
  // Reading both bytes brings the position to the end, which turns the input status from FFh to
  // 00h.
  read(h, 2);
  EXPECT_EQ(handle_call(0x4406, h).al(), 0x00);  // at the end
  EXPECT_EQ(handle_call(0x4407, h).al(), 0xFF);  // discs always take more
  // AUX is unconnected by default: nothing arrives and nothing can be sent.
  EXPECT_EQ(handle_call(0x4406, 3).al(), 0x00);
  EXPECT_EQ(handle_call(0x4407, 3).al(), 0x00);
  EXPECT_EQ(error(handle_call(0x4408, 3)), 1);
  EXPECT_EQ(error(handle_call(0x4406, 77)), 6);
}

TEST_F(FilesTest, PrinterAndSerialBoundToHostFiles) {
  // The file lies beside the folder of C: and not in it, so DOS programs do not see it on the
  // drive.
  const fs::path prn = dir.path / "printer.txt";
  ASSERT_TRUE(pc.dos().prn().bind(prn.string()));
  EXPECT_FALSE(fs::exists(prn));  // nothing printed, no file
  EXPECT_EQ(handle_call(0x4407, 4).al(), 0xFF);
  write(4, "page 1\r\n");
  write(4, "page 2\r\n");
  // The second write goes after the first, and both are on the host while the printer is still
  // bound.
  EXPECT_EQ(read_file(prn), "page 1\r\npage 2\r\n");
  // A FIFO is a device: what comes in can be read, without blocking when nothing does.
  const fs::path fifo = dir.path / "line";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(pc.dos().aux().bind(fifo.string()));
  EXPECT_EQ(handle_call(0x4406, 3).al(), 0x00);
  // With the FIFO empty, the read returns no bytes at once.
  EXPECT_EQ(read(3, 10), "");
  // The same FIFO serves both directions, so what is sent to AUX comes straight back as its input.
  write(3, "ping");
  EXPECT_EQ(handle_call(0x4406, 3).al(), 0xFF);
  EXPECT_EQ(read(3, 10), "ping");
  // A directory cannot stand in for a device, so binding to one is refused.
  EXPECT_FALSE(pc.dos().aux().bind(dir.path.string()));
}

}  // namespace
}  // namespace pc::testing
