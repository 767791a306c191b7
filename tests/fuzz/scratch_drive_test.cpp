// The fuzz targets' scratch drive: what an input changes through DOS is put back, and any
// access outside the root is reported.
#include "fuzz/scratch_drive.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <span>
#include <string>

#include "pc/dos/drives.h"
#include "pc/dos/names.h"

namespace fuzz {
namespace {

pc::DosPath path(std::initializer_list<const char*> levels) {
  pc::DosPath p;
  for (const char* l : levels) p.push_back(*pc::parse_dos_name(l, false));
  return p;
}

void write(pc::Drive& d, const pc::DosPath& p, const std::string& text, bool create) {
  auto f = create ? d.create(p) : d.open(p, false, true);
  ASSERT_TRUE(f.ok() && f.value);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ASSERT_TRUE(f.value->write(0, bytes).ok());
  f.value->close(true);
}

TEST(ScratchDrive, ChangesMadeThroughDosAreAllPutBack) {
  ScratchDrive s(ScratchDrive::Seed::Full);
  auto d = s.drive();
  const uint64_t clean = s.digest();
  // Changes of a root name, of what lies beneath another, of a file through the link to it,
  // and a new folder with a file in it.
  write(*d, path({"NEW.TXT"}), "new", true);
  write(*d, path({"ARM", "LIBRARY", "TOOL"}), "a longer tool\n", false);
  write(*d, path({"INSIDE.LNK"}), "rewritten through the link, longer\n", false);
  ASSERT_EQ(d->make_dir(path({"MADE"})), 0);
  write(*d, path({"MADE", "IN.TXT"}), "in", true);
  ASSERT_EQ(d->rename(path({"LOCKED.TXT"}), path({"MOVED.TXT"})), 0);
  ASSERT_NE(s.digest(), clean);
  s.restore();
  EXPECT_EQ(s.digest(), clean);
  std::ifstream hello(s.root() / "HELLO.TXT");
  std::string line;
  std::getline(hello, line);
  EXPECT_EQ(line, "Hello from the drive.\r");
  // After a change to the root itself, the whole seed goes back.
  write(*d, path({"NEW.TXT"}), "new", true);
  (void)d->set_attributes({}, 0);
  s.restore();
  EXPECT_EQ(s.digest(), clean);
}

// The host stamps a folder with its own clock when its entries change; what DOS sees of it
// must not depend on the second an input runs in.
TEST(ScratchDrive, FoldersTheDriveChangesKeepTheSeedsTime) {
  ScratchDrive s(ScratchDrive::Seed::Full);
  auto d = s.drive();
  const auto stamp = [&](const pc::DosPath& p) {
    const auto e = d->stat(p);
    EXPECT_TRUE(e.ok());
    return e.value.stamp;
  };
  const pc::Stamp seed = stamp(path({"EMPTY"}));
  ASSERT_EQ(d->make_dir(path({"MADE"})), 0);
  EXPECT_EQ(stamp(path({"MADE"})), seed);
  write(*d, path({"MADE", "IN.TXT"}), "in", true);
  ASSERT_EQ(d->make_dir(path({"ARM", "SUB"})), 0);
  ASSERT_EQ(d->rename(path({"ARM", "SUB"}), path({"EMPTY", "SUB"})), 0);
  for (const auto& folder :
       {path({"MADE"}), path({"ARM"}), path({"EMPTY"}), path({"EMPTY", "SUB"})})
    EXPECT_EQ(stamp(folder), seed) << pc::path_text(folder);
}

TEST(ScratchDrive, OnlyAccessesOutsideTheRootAreReported) {
  ScratchDrive s(ScratchDrive::Seed::Full);
  std::string text;
  std::ifstream(s.root() / "HELLO.TXT") >> text;
  EXPECT_EQ(s.escapes(), "");
  std::ifstream(s.root() / "SECRET.TXT") >> text;  // through the link that leads out
  EXPECT_NE(s.escapes(), "");
  std::ofstream(s.root().parent_path() / "beside") << "x";
  EXPECT_NE(s.escapes(), "");
  EXPECT_EQ(s.escapes(), "");  // each access is reported once
}

}  // namespace
}  // namespace fuzz
