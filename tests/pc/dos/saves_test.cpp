// Files made afresh with create: DOS sees the new file at once, the host folder keeps the old
// one (or none) until the writer closes it, so that a failed write or a killed process never
// leaves a half-written file in place of a whole one.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "pc/dos/dos_fixture.h"
#include "pc/dos/search.h"
#include "pc/dos/stamp.h"

namespace pc::testing {
namespace {

struct SavesTest : DosTest {
  // Every name and size that find first/next gives for *.*.
  std::vector<std::pair<std::string, uint32_t>> listing() {
    Regs r;
    r.ax = 0x1A00;
    r.ds = kSeg;
    r.dx = kBuf + 0x200;
    call(r);
    std::vector<std::pair<std::string, uint32_t>> out;
    for (r = call_name(0x4E00, "*.*"); !r.cf(); r = call(Regs{.ax = 0x4F00}))
      out.emplace_back(mem().read_string(kSeg, kBuf + 0x200 + dta::kName, 13),
                       mem().read32(kSeg, kBuf + 0x200 + dta::kSize));
    return out;
  }
  // The host folder's own names, temporaries included.
  std::set<std::string> host_names() {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(root))
      names.insert(e.path().filename().string());
    return names;
  }
  size_t temporaries() {
    size_t n = 0;
    for (const std::string& name : host_names()) n += name.starts_with(".");
    return n;
  }
  // Runs `save` in a child process and gives how it ended.
  template <typename Save>
  int in_child(Save save) {
    const pid_t child = fork();
    if (child == 0) _exit(save());
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }
};

using Listing = std::vector<std::pair<std::string, uint32_t>>;

TEST_F(SavesTest, AFileMadeAfreshTakesItsNameWhenItsWriterClosesIt) {
  write_file(root / "keep.bin", "old");
  const uint16_t h = create("KEEP.BIN");
  write(h, "new data");
  EXPECT_EQ(read_file(root / "keep.bin"), "old");
  // DOS sees the new file already: find, attributes and a second open.
  EXPECT_EQ(listing(), (Listing{{"KEEP.BIN", 8}}));
  EXPECT_FALSE(call_name(0x4300, "KEEP.BIN").cf());
  const uint16_t reader = open("KEEP.BIN", 0);
  EXPECT_EQ(read(reader, 100), "new data");
  EXPECT_EQ(close(reader), 0);
  EXPECT_EQ(read_file(root / "keep.bin"), "old");

  EXPECT_EQ(close(h), 0);
  EXPECT_EQ(read_file(root / "keep.bin"), "new data");
  EXPECT_EQ(host_names(), std::set<std::string>{"keep.bin"});  // its host name kept

  const uint16_t n = create("NEW.TXT");
  write(n, "fresh");
  EXPECT_FALSE(fs::exists(root / "NEW.TXT"));
  EXPECT_EQ(listing(), (Listing{{"KEEP.BIN", 8}, {"NEW.TXT", 5}}));
  EXPECT_EQ(close(n), 0);
  EXPECT_EQ(read_file(root / "NEW.TXT"), "fresh");
  EXPECT_EQ(temporaries(), 0u);
}

TEST_F(SavesTest, ADateSetBeforeTheCloseAndTheReadOnlyBitOfCreateSurviveIt) {
  write_file(root / "SHARED.TXT", "old");
  fs::permissions(root / "SHARED.TXT",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const Stamp when{(10 << 11) | (20 << 5) | 15, ((1990 - 1980) << 9) | (5 << 5) | 17};
  const uint16_t h = create("SHARED.TXT");
  write(h, "new");
  EXPECT_FALSE(handle_call(0x5701, h, when.time, when.date).cf());
  EXPECT_EQ(close(h), 0);
  struct stat st;
  ASSERT_EQ(::stat((root / "SHARED.TXT").c_str(), &st), 0);
  EXPECT_EQ(stamp_from_time(st.st_mtime), when);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions

  const uint16_t ro = create("LOCKED.TXT", attr::kReadOnly);
  write(ro, "x");
  EXPECT_EQ(close(ro), 0);
  EXPECT_EQ(call_name(0x4300, "LOCKED.TXT").cx & attr::kReadOnly, attr::kReadOnly);
}

TEST_F(SavesTest, AWriteTheDiscRefusesLeavesTheOldFileAndNoNewOne) {
  write_file(root / "KEEP.BIN", "old");
  // A file size limit makes the host refuse the writes, as a full disc does.
  const int status = in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string data(8192, 'n');
    int short_writes = 0;
    for (const char* name : {"KEEP.BIN", "NEW.BIN"}) {
      const uint16_t h = create(name);
      short_writes += write(h, data).ax < data.size();
      close(h);
    }
    return short_writes == 2 ? 0 : 1;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(root / "KEEP.BIN"), "old");
  EXPECT_EQ(host_names(), std::set<std::string>{"KEEP.BIN"});
}

TEST_F(SavesTest, AProcessKilledInTheMiddleOfASaveLeavesTheOldFileAndItsTemporaryIsSwept) {
  write_file(root / "KEEP.BIN", "old");
  const int status = in_child([&] {
    write(create("KEEP.BIN"), "half of the new");
    write(create("NEW.BIN"), "half");
    kill(getpid(), SIGKILL);
    return 0;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_file(root / "KEEP.BIN"), "old");
  EXPECT_FALSE(fs::exists(root / "NEW.BIN"));
  EXPECT_EQ(temporaries(), 2u);
  EXPECT_EQ(listing(), (Listing{{"KEEP.BIN", 3}}));  // DOS never sees them

  // The next file made in the folder sweeps them away; one that is live stays.
  const uint16_t live = create("LIVE.BIN");
  EXPECT_EQ(close(create("OTHER.BIN")), 0);
  EXPECT_EQ(temporaries(), 1u);
  EXPECT_EQ(close(live), 0);
  EXPECT_EQ(host_names(), (std::set<std::string>{"KEEP.BIN", "LIVE.BIN", "OTHER.BIN"}));
}

// A stray beside a file this drive is still making: the file's own temporary does not count
// as the folder's stray, the other is swept all the same.
TEST_F(SavesTest, AStrayBesideAFileBeingMadeIsSweptWhenTheNextFileIsMade) {
  const uint16_t live = create("LIVE.BIN");
  write_file(root / ".vantrel-999999-1.OLD.TXT", "left by a killed process");
  EXPECT_EQ(temporaries(), 2u);
  EXPECT_EQ(close(create("OTHER.BIN")), 0);
  EXPECT_EQ(temporaries(), 1u);
  EXPECT_EQ(close(live), 0);
  EXPECT_EQ(host_names(), (std::set<std::string>{"LIVE.BIN", "OTHER.BIN"}));
}

TEST_F(SavesTest, HandlesOnAFileBeingMadeShareItAsDosFilesDo) {
  // A second writer: the file takes its name when the last one closes.
  const uint16_t first = create("TWO.TXT");
  write(first, "abc");
  const uint16_t second = open("TWO.TXT", 1);
  write(second, "Z");
  EXPECT_EQ(close(first), 0);
  EXPECT_FALSE(fs::exists(root / "TWO.TXT"));
  EXPECT_EQ(close(second), 0);
  EXPECT_EQ(read_file(root / "TWO.TXT"), "Zbc");

  // Created again while open: the same file, emptied.
  const uint16_t a = create("AGAIN.TXT");
  write(a, "123");
  const uint16_t b = create("AGAIN.TXT");
  write(b, "9");
  EXPECT_EQ(close(a), 0);
  EXPECT_EQ(close(b), 0);
  EXPECT_EQ(read_file(root / "AGAIN.TXT"), "9");

  // Deleted while open: gone with the file it was to replace; the handle writes on.
  write_file(root / "DEL.TXT", "old");
  const uint16_t d = create("DEL.TXT");
  mem().write_string(kSeg, kName2, "MOVED.TXT");
  mem().write_string(kSeg, kName, "DEL.TXT");
  EXPECT_EQ(error(call(Regs{.ax = 0x5600, .dx = kName, .di = kName2, .ds = kSeg, .es = kSeg})), 5)
      << "not renamed while it is being made";
  EXPECT_EQ(error(call_name(0x4100, "DEL.TXT")), 0);
  EXPECT_FALSE(fs::exists(root / "DEL.TXT"));
  EXPECT_EQ(write(d, "more").ax, 4);
  EXPECT_EQ(close(d), 0);
  EXPECT_FALSE(fs::exists(root / "DEL.TXT"));
  EXPECT_EQ(temporaries(), 0u);
}

TEST_F(SavesTest, AFileMarkedNotWrittenIsNotRecordedAtItsClose) {
  write_file(root / "KEEP.BIN", "old");
  const uint16_t h = create("KEEP.BIN");
  write(h, "part of a save that went wrong");
  Regs info = handle_call(0x4400, h);
  ASSERT_FALSE(info.cf());
  EXPECT_EQ(info.dx, 2);                                    // drive C:, written
  EXPECT_EQ(error(handle_call(0x4401, h, 0, 0x0142)), 13);  // DH must be 0
  EXPECT_FALSE(handle_call(0x4401, h, 0, info.dx | 0x40).cf());
  EXPECT_EQ(handle_call(0x4400, h).dx, 0x42);
  EXPECT_EQ(close(h), 0);
  EXPECT_EQ(read_file(root / "KEEP.BIN"), "old");
  EXPECT_EQ(host_names(), std::set<std::string>{"KEEP.BIN"});
  EXPECT_EQ(handle_call(0x4400, 1).dx & 0x80, 0x80);  // standard output is a device
}

TEST_F(SavesTest, LinkedFilesAreRewrittenWhereTheyAre) {
  write_file(root / "target.txt", "old");
  fs::create_symlink("target.txt", root / "LINK.TXT");
  fs::create_hard_link(root / "target.txt", root / "HARD.TXT");
  const uint16_t h = create("LINK.TXT");
  write(h, "new");
  EXPECT_EQ(close(h), 0);
  EXPECT_TRUE(fs::is_symlink(root / "LINK.TXT"));
  EXPECT_EQ(read_file(root / "target.txt"), "new");
  EXPECT_EQ(read_file(root / "HARD.TXT"), "new");
}

}  // namespace
}  // namespace pc::testing
