#include "pc/dos/default_drive.h"

#include "pc/dos/dos_fixture.h"

namespace pc::testing {
namespace {

TEST(DefaultDriveTest, FirstRunMakesTheFolderWithTheLibrary) {
  TempDir t;
  write_file(t.path / "lib" / "HELLO.AXE", "arm code");
  write_file(t.path / "lib" / "DEMO" / "KOVAA", "more");
  const fs::path root = t.path / "home" / "C";
  ASSERT_TRUE(prepare_default_drive(root, t.path / "lib"));
  EXPECT_EQ(read_file(root / "ARM" / "LIBRARY" / "HELLO.AXE"), "arm code");
  EXPECT_EQ(read_file(root / "ARM" / "LIBRARY" / "DEMO" / "KOVAA"), "more");
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path / "home"), {}), 1);  // nothing left over
}

TEST(DefaultDriveTest, LaterRunsLeaveTheFolderAlone) {
  TempDir t;
  const fs::path root = t.path / "C";
  write_file(root / "MINE.TXT", "user data");
  write_file(t.path / "lib" / "HELLO.AXE", "");
  ASSERT_TRUE(prepare_default_drive(root, t.path / "lib"));
  EXPECT_FALSE(fs::exists(root / "ARM"));
  EXPECT_EQ(read_file(root / "MINE.TXT"), "user data");
}

TEST(DefaultDriveTest, NoLibraryBuiltYetGivesAnEmptyLibraryFolder) {
  TempDir t;
  const fs::path root = t.path / "C";
  ASSERT_TRUE(prepare_default_drive(root, t.path / "not-built"));
  EXPECT_TRUE(fs::is_directory(root / "ARM" / "LIBRARY"));
  EXPECT_TRUE(fs::is_empty(root / "ARM" / "LIBRARY"));
}

}  // namespace
}  // namespace pc::testing
