// A snapshot puts the PC back as it stood: the memory written since (and only that is
// copied), the files opened since closed, the transfer area, the current drive and
// directories, the date, the searches and the machine's counters.
#include "pc/snapshot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/bios/bda.h"
#include "pc/dos/dos_fixture.h"

namespace pc::testing {
namespace {

struct SnapshotTest : DosTest {
  SnapshotTest() { write_file(root / "A.TXT", "alpha"); }
};

TEST_F(SnapshotTest, MemoryNotesThePagesWrittenAndPutsBackOnlyThose) {
  Memory& m = mem();
  m.clear_dirty();
  m.write8(0x12345, 1);
  m.write16(0x1000, 0x03FF, 0xBEEF);  // a word across a page boundary
  m.fill(0x2000, 0, 7, 3000);         // three pages
  m.fill(0x3000, 0x03FF, 7, 1026);    // a page's worth and two bytes: three pages again
  m.fill(0x4000, 0x03FF, 7, 1025);    // one byte less: two
  std::vector<uint32_t> dirty;
  for (uint32_t p = 0; p < Memory::kPages; ++p)
    if (m.dirty(p)) dirty.push_back(p);
  EXPECT_EQ(dirty, (std::vector<uint32_t>{0x40, 0x41, 0x48, 0x80, 0x81, 0x82, 0xC0, 0xC1, 0xC2,
                                          0x100, 0x101}));

  // Back from an image of zeros: the pages written, and no other.
  m.write8(0x90000, 9);
  m.clear_dirty();
  m.write8(0x12345, 2);
  const std::vector<uint8_t> zeros(kMemorySize, 0);
  m.restore_written(zeros.data());
  EXPECT_EQ(m.read8(0x12345), 0);
  EXPECT_EQ(m.read8(0x90000), 9);
  EXPECT_FALSE(m.dirty(0x48));
}

// Interrupts and the BIOS's screen note only what they write: the stack, the BIOS data area,
// the video memory, never the whole megabyte (which would make every restore copy it all).
TEST_F(SnapshotTest, InterruptsAndVideoMarkOnlyThePagesTheyWrite) {
  Memory& m = mem();
  m.clear_dirty();
  Regs r;
  r.ax = 0x0E41;  // teletype 'A'
  pc.machine().int86(0x10, r);
  r = Regs{};
  r.set_ah(0x30);  // DOS version
  pc.machine().int86(0x21, r);
  std::vector<uint32_t> dirty;
  for (uint32_t p = 0; p < Memory::kPages; ++p)
    if (m.dirty(p)) dirty.push_back(p);
  const uint32_t video = (uint32_t{0xB800} << 4) >> Memory::kPageShift;
  EXPECT_NE(std::find(dirty.begin(), dirty.end(), video), dirty.end());
  EXPECT_NE(std::find(dirty.begin(), dirty.end(), (bda::kSeg << 4) >> Memory::kPageShift),
            dirty.end());
  EXPECT_LT(dirty.size(), 32u);
}

// Whatever the video services change lies on pages they note: put back from the image taken
// before, the whole megabyte is as it was.
TEST_F(SnapshotTest, WhatTheVideoServicesWriteIsAllPutBack) {
  Memory& m = mem();
  const std::vector<uint8_t> before(m.data(), m.data() + kMemorySize);
  m.clear_dirty();
  const auto video = [&](uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc.machine().int86(0x10, r);
  };
  video(0x0200, 0x0000, 0, 0x0C3F);  // row 12, column 63: the cell just below a page edge
  video(0x0941, 0x001F, 1);
  video(0x0942, 0x001F, 20);         // a run across the page edge
  video(0x0200, 0x0300, 0, 0x1840);  // the last page's bottom row
  video(0x0943, 0x0307, 1);
  video(0x0E44);                          // teletype on the active page
  video(0x0601, 0x1E00, 0x0000, 0x184F);  // the whole screen up a line
  video(0x0702, 0x2F00, 0x0305, 0x1040);  // a window down two
  video(0x0501);                          // another page shown
  ASSERT_NE(std::memcmp(before.data(), m.data(), kMemorySize), 0);
  m.restore_written(before.data());
  EXPECT_EQ(std::memcmp(before.data(), m.data(), kMemorySize), 0);
}

TEST_F(SnapshotTest, RestoreUndoesDosAndMemoryState) {
  Snapshot before(pc);
  const uint32_t ticks = mem().read32(0x40, 0x6C);
  const uint16_t h = open("A.TXT", 0);
  mem().write_string(kSeg, kBuf, "scribbled");
  pc.dos().set_dta({kSeg, 0x2000});
  ASSERT_EQ(error(call_name(0x4E00, "*.TXT", 0)), 0);
  Regs date;
  date.ax = 0x2B00;
  date.cx = 2030;
  date.dx = 0x0102;
  call(date);
  ASSERT_EQ(call_name(0x3900, "NEWDIR").cf(), false);
  pc.dos().drives().set_cwd(2, pc.dos().drives().parse("\\NEWDIR", false).path);

  before.restore();
  EXPECT_TRUE(before.memory_matches());
  EXPECT_EQ(mem().read32(0x40, 0x6C), ticks);
  EXPECT_EQ(close(h), 6) << "the handle opened since is closed";
  EXPECT_TRUE(pc.dos().drives().cwd(2).empty());
  EXPECT_EQ(pc.dos().dta(), (FarPtr{Dos::kSystemPsp, 0x80}));
  Regs get;
  get.ax = 0x2A00;
  call(get);
  EXPECT_NE(get.cx, 2030);
  // The drive's contents are its owner's: the folder made stays.
  EXPECT_TRUE(fs::is_directory(root / "NEWDIR"));
}

TEST_F(SnapshotTest, RefusesToTakeAPcWithADiscFileOpen) {
  open("A.TXT", 0);
  EXPECT_THROW(Snapshot{pc}, std::logic_error);
}

// A clock moved only by the machine's waits, which its owner sets back along with the
// snapshot, as the fuzz fixtures do.
class SettableClock final : public Clock {
 public:
  SettableClock() : Clock(kUntilMoved) {}
  uint64_t now_ns() override { return now; }
  std::tm start_local() override { return VirtualClock{}.start_local(); }
  uint64_t now = 0;

 private:
  void idle(uint64_t ns) override { now += ns; }
};

struct PollCountingConsole final : Console {
  int polls = 0;
  void con_write(int, std::string_view) override {}
  void poll() override { ++polls; }
};

// The timer's accounting goes back with the rest: a run that went on for a second (ticks
// delivered, the host service on its interval) and ended with a tick held while interrupts
// were off leaves the next run from the snapshot to meet its first tick and its host
// services when a run from there would, not a second later.
TEST(SnapshotTimer, TicksAndTheHostServiceComeAfterARestoreAsAfterTheSnapshot) {
  auto* clock = new SettableClock();
  auto* console = new PollCountingConsole();
  Pc pc{std::unique_ptr<Clock>(clock), std::unique_ptr<Console>(console)};
  Machine& m = pc.machine();
  m.in(0x80);
  Snapshot start(pc);
  const uint64_t delivered = m.ticks_delivered();
  const auto run_from_start = [&] {
    const int polls = console->polls;
    m.in(0x80);
    m.idle(20'000'000);  // past the first host service, before the first tick
    m.in(0x80);
    EXPECT_EQ(console->polls, polls + 1);
    EXPECT_EQ(m.ticks_delivered(), delivered);
    m.idle(40'000'000);  // past the first tick and the second service
    m.in(0x80);
    EXPECT_EQ(m.ticks_delivered(), delivered + 1);
    EXPECT_EQ(console->polls, polls + 2);
  };
  run_from_start();
  m.idle(1'000'000'000);
  m.in(0x80);
  ASSERT_EQ(m.ticks_delivered(), delivered + 19);
  m.cli();
  m.idle(m.ns_to_next_tick());
  m.in(0x80);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    start.restore();
    clock->now = 0;
    run_from_start();
  }
}

}  // namespace
}  // namespace pc::testing
