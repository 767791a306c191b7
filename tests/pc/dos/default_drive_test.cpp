/*
 * Checks that preparing the default drive builds a missing folder, parents included, with an empty
 * library inside, and leaves an existing folder as it is.
 */
#include "pc/dos/default_drive.h"

#include "pc/dos/dos_fixture.h"

namespace pc::testing {
namespace {

TEST(DefaultDriveTest, FirstRunMakesTheFolderWithAnEmptyLibrary) {
  TempDir t;
  const fs::path root = t.path / "home" / "C";
  ASSERT_TRUE(prepare_default_drive(root));
  EXPECT_TRUE(fs::is_directory(root / "ARM" / "LIBRARY"));
  EXPECT_TRUE(fs::is_empty(root / "ARM" / "LIBRARY"));
  // A working folder left beside C would make this count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path / "home"), {}), 1);  // nothing left over
}

TEST(DefaultDriveTest, LaterRunsLeaveTheFolderAlone) {
  TempDir t;
  const fs::path root = t.path / "C";
  write_file(root / "MINE.TXT", "user data");
  ASSERT_TRUE(prepare_default_drive(root));
  // An existing folder is not topped up, even when it has no ARM.
  EXPECT_FALSE(fs::exists(root / "ARM"));
  EXPECT_EQ(read_file(root / "MINE.TXT"), "user data");
}

}  // namespace
}  // namespace pc::testing
