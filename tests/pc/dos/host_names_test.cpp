#include "pc/dos/host_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "dos_fixture.h"
#include "pc/dos/host_drive.h"

namespace pc::testing {
namespace {

timespec real_now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

TEST(FolderNamesRule, OnlyAFolderUnchangedForTheMarginKeepsItsNames) {
  const timespec before{1000, 500};
  const int64_t margin_s = FolderNames::kSettledNs / 1'000'000'000;
  struct Case {
    time_t mtime_s, ctime_s;
    long ctime_ns;
    bool kept;
  } cases[] = {
      {1000 - margin_s - 5, 1000 - margin_s - 5, 0, true},
      {1000 - margin_s, 1000 - margin_s, 500, true},  // exactly the margin old
      {1000 - margin_s, 1000 - margin_s, 501, false},
      {1000, 1000 - margin_s - 5, 0, false},  // changed in the listing's own tick
      {1000 - margin_s - 5, 1000, 0, false},
      {1001, 1001, 0, false},  // stamped by a clock ahead of this one
  };
  for (const Case& c : cases) {
    struct stat st {};
    st.st_mtim = {c.mtime_s, 0};
    st.st_ctim = {c.ctime_s, c.ctime_ns};
    EXPECT_EQ(settled(st, before), c.kept) << c.mtime_s << " " << c.ctime_s << "." << c.ctime_ns;
  }
}

// A drive whose clock runs an hour ahead, so that a folder whose modification time is set a
// year back is settled at once: its names are kept from the first listing on.
struct KeptNamesTest : ::testing::Test {
  TempDir dir;
  fs::path root = dir.path;
  HostDrive drive{root.string(), HostTree::Resolve::Auto, [] {
                    timespec t = real_now();
                    t.tv_sec += 3600;
                    return t;
                  }};

  void settle(const fs::path& folder) {
    const timespec year_ago{real_now().tv_sec - 365 * 86400, 0};
    const timespec times[2] = {year_ago, year_ago};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  }
  std::vector<std::string> names(const DosPath& folder = {}) {
    std::vector<std::string> out;
    const auto l = drive.list(folder);
    EXPECT_TRUE(l.ok());
    for (const DirEntry& e : l.value) out.push_back(dos_text(e.name));
    return out;
  }
  static DosPath path(const std::string& name) { return {*host_to_dos(name)}; }
};

TEST_F(KeptNamesTest, AKeptListingIsUsedOnlyWhileTheFolderIsUnchanged) {
  write_file(root / "Notes.txt", "n");
  settle(root);
  FolderNames names([] {
    timespec t = real_now();
    t.tv_sec += 3600;
    return t;
  });
  Fd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_FALSE(names.of(fd.get()).value.kept);
  const auto again = names.of(fd.get());
  ASSERT_TRUE(again.value.kept);
  ASSERT_EQ(again.value.names->size(), 1u);
  EXPECT_EQ(again.value.names->front().host, "Notes.txt");
  write_file(root / "MORE.TXT", "m");
  const auto changed = names.of(fd.get());
  EXPECT_FALSE(changed.value.kept);
  EXPECT_EQ(changed.value.names->size(), 2u);
  ASSERT_TRUE(names.of(fd.get()).value.kept);
  names.forget(names.of(fd.get()).value.folder);
  EXPECT_FALSE(names.of(fd.get()).value.kept);
}

// Changes made on the host between DOS calls, each after a listing that was kept.
TEST_F(KeptNamesTest, ChangesMadeOnTheHostShowAtTheNextCall) {
  write_file(root / "Notes.txt", "n");
  write_file(root / "OLD.TXT", "o");
  fs::create_directories(root / "SUB");
  struct Change {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> after;
  } changes[] = {
      {"a new file",
       [&] { write_file(root / "new.txt", "x"); },
       {"NEW.TXT", "NOTES.TXT", "OLD.TXT", "SUB"}},
      {"a deleted file", [&] { fs::remove(root / "OLD.TXT"); }, {"NEW.TXT", "NOTES.TXT", "SUB"}},
      {"a renamed file",
       [&] { fs::rename(root / "new.txt", root / "Later.txt"); },
       {"LATER.TXT", "NOTES.TXT", "SUB"}},
      {"a name whose case changed",
       [&] { fs::rename(root / "Notes.txt", root / "noTES.txt"); },
       {"LATER.TXT", "NOTES.TXT", "SUB"}},
      {"a folder removed", [&] { fs::remove(root / "SUB"); }, {"LATER.TXT", "NOTES.TXT"}},
  };
  for (const Change& c : changes) {
    settle(root);
    names();
    names();  // from what was kept
    c.make();
    EXPECT_EQ(names(), c.after) << c.what;
    // A name is found under its new spelling, and a name gone is gone.
    EXPECT_TRUE(drive.stat(path("NOTES.TXT")).ok()) << c.what;
    const bool old = std::find(c.after.begin(), c.after.end(), "OLD.TXT") != c.after.end();
    EXPECT_EQ(drive.stat(path("OLD.TXT")).ok(), old) << c.what;
  }
  auto notes = drive.open(path("NOTES.TXT"), true, false);
  ASSERT_TRUE(notes.ok());
}

TEST_F(KeptNamesTest, AFileGrowingOnTheHostShowsItsNewSizeInAKeptListing) {
  write_file(root / "LOG.TXT", "one");
  settle(root);
  ASSERT_EQ(drive.list({}).value.at(0).size, 3u);
  ASSERT_EQ(drive.list({}).value.at(0).size, 3u);
  std::ofstream(root / "LOG.TXT", std::ios::app) << "two";
  EXPECT_EQ(drive.list({}).value.at(0).size, 6u);
}

TEST_F(KeptNamesTest, WhatTheDriveChangesItselfShowsAtOnce) {
  fs::create_directories(root / "SUB");
  settle(root);
  settle(root / "SUB");
  names();
  names({*host_to_dos("SUB")});
  ASSERT_EQ(drive.make_dir(path("MADE")), dos_error::kNone);
  auto f = drive.create({*host_to_dos("SUB"), *host_to_dos("FILE.TXT")});
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(names(), (std::vector<std::string>{"MADE", "SUB"}));
  EXPECT_EQ(names({*host_to_dos("SUB")}), std::vector<std::string>{"FILE.TXT"});
  ASSERT_EQ(f.value->close(true), dos_error::kNone);
  settle(root / "SUB");
  names({*host_to_dos("SUB")});
  ASSERT_EQ(drive.rename({*host_to_dos("SUB"), *host_to_dos("FILE.TXT")},
                         {*host_to_dos("SUB"), *host_to_dos("MOVED.TXT")}),
            dos_error::kNone);
  EXPECT_EQ(names({*host_to_dos("SUB")}), std::vector<std::string>{"MOVED.TXT"});
}

// A temporary that a killed process left is swept, from the kept names, when a file is made.
TEST_F(KeptNamesTest, AStrayTemporaryAmongKeptNamesIsSweptWhenAFileIsMade) {
  write_file(root / ".vantrel-999999-1.OLD.TXT", "left by a killed process");
  settle(root);
  names();
  ASSERT_EQ(names(), std::vector<std::string>{});
  auto f = drive.create(path("NEW.TXT"));
  ASSERT_TRUE(f.ok());
  EXPECT_FALSE(fs::exists(root / ".vantrel-999999-1.OLD.TXT"));
  ASSERT_EQ(f.value->close(true), dos_error::kNone);
  EXPECT_EQ(names(), std::vector<std::string>{"NEW.TXT"});
}

// With the host's own clock a folder changed just now is read at every call: a change in the
// same instant as the listing cannot hide behind the timestamps it shares.
TEST(FolderNamesNow, AFolderChangedInTheListingsInstantIsReadAgain) {
  TempDir dir;
  HostDrive drive(dir.path.string());
  write_file(dir.path / "ONE.TXT", "1");
  ASSERT_EQ(drive.list({}).value.size(), 1u);
  write_file(dir.path / "two.txt", "2");
  ASSERT_EQ(drive.list({}).value.size(), 2u);
  fs::rename(dir.path / "two.txt", dir.path / "Two.txt");
  EXPECT_TRUE(drive.stat({*host_to_dos("TWO.TXT")}).ok());
  fs::remove(dir.path / "ONE.TXT");
  EXPECT_FALSE(drive.stat({*host_to_dos("ONE.TXT")}).ok());
}

// A DOS call may answer its second lookup of a name from its first; the next call looks
// afresh, so a change made on the host between two calls shows in the second.
struct CallLookupsTest : DosTest {
  Regs attributes(const std::string& name) { return call_name(0x4300, name); }
};

TEST_F(CallLookupsTest, ChangesMadeOnTheHostBetweenCallsShowAtTheNext) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void()> before, change;
    uint16_t error_before, error_after;
    uint16_t read_only_after;
  } cases[] = {
      {"a file made", "MADE.TXT", [] {}, [&] { write_file(root / "made.txt", "m"); }, 2, 0, 0},
      {"a file removed", "GONE.TXT", [&] { write_file(root / "GONE.TXT", "g"); },
       [&] { fs::remove(root / "GONE.TXT"); }, 0, 2, 0},
      {"a file made read-only", "RO.TXT", [&] { write_file(root / "RO.TXT", "r"); },
       [&] { fs::permissions(root / "RO.TXT", fs::perms::owner_read); }, 0, 0, attr::kReadOnly},
      {"a folder made", "SUB\\IN.TXT", [] {}, [&] { write_file(root / "sub" / "in.txt", "i"); }, 3,
       0, 0},
      {"a name's case changed", "CASE.TXT", [&] { write_file(root / "case.txt", "c"); },
       [&] { fs::rename(root / "case.txt", root / "Case.TXT"); }, 0, 0, 0},
  };
  for (const Case& c : cases) {
    c.before();
    EXPECT_EQ(error(attributes(c.name)), c.error_before) << c.what;
    c.change();
    const Regs r = attributes(c.name);
    EXPECT_EQ(error(r), c.error_after) << c.what;
    if (!r.cf()) {
      EXPECT_EQ(r.cx & attr::kReadOnly, c.read_only_after) << c.what;
    }
  }
}

// Within one call every change the drive makes shows to the lookups that follow it.
TEST(CallLookups, WhatTheDriveChangesInACallShowsInTheSameCall) {
  TempDir dir;
  HostDrive drive(dir.path.string());
  const DosPath name{*host_to_dos("THING")};
  const auto kind = [&] {
    const auto e = drive.stat(name);
    return !e.ok()                                   ? std::string("none")
           : (e.value.attributes & attr::kDirectory) ? "folder"
                                                     : "file";
  };
  std::unique_ptr<DiscFile> file;
  struct Step {
    const char* what;
    std::function<uint16_t()> change;
    const char* after;
  } steps[] = {
      {"made a folder", [&] { return drive.make_dir(name); }, "folder"},
      {"removed it", [&] { return drive.remove_dir(name); }, "none"},
      {"made a file",
       [&] {
         auto f = drive.create(name);
         file = std::move(f.value);
         return f.error;
       },
       "file"},
      {"deleted it while open", [&] { return drive.remove(name); }, "none"},
  };
  drive.dos_call(true);
  ASSERT_EQ(kind(), "none");
  for (const Step& s : steps) {
    ASSERT_EQ(s.change(), dos_error::kNone) << s.what;
    EXPECT_EQ(kind(), s.after) << s.what;
  }
  ASSERT_EQ(file->close(true), dos_error::kNone);
  drive.dos_call(false);
  EXPECT_EQ(kind(), "none");
}

}  // namespace
}  // namespace pc::testing
