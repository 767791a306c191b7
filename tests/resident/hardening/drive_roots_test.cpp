// A hostile coprocessor's names, in every form that could leave a drive's root: DOS and ADFS
// syntax, `..` and `^`, absolute host paths, and symbolic links planted in the drive. Nothing
// outside the drive is read, made or changed, and the resident keeps serving.
#include <filesystem>
#include <fstream>
#include <string>

#include "resident/hardening/hostile_fixture.h"

namespace resident {
namespace {

class DriveRoots : public testing::HostileFixture {
 protected:
  DriveRoots() {
    std::ofstream(outside.path() / "SECRET.TXT") << "secret";
    std::filesystem::create_directory_symlink(outside.path(), c_drive.path() / "LINK");
    std::filesystem::create_symlink(outside.path() / "SECRET.TXT", c_drive.path() / "PEEK.TXT");
  }

  // OSFIND: the handle answered (0 when refused).
  uint8_t find(uint8_t mode, const std::string& name) {
    V request{FINDNO, mode};
    request.insert(request.end(), name.begin(), name.end());
    request.push_back('\r');
    const V reply = serve(request);
    if (!reply.empty() && reply[0] != 0) serve({FINDNO, 0, reply[0]});  // closed again
    return reply.empty() ? 0 : reply[0];
  }
  // OSFILE save of four bytes from the coprocessor.
  void save(const std::string& name) {
    V request{FILENO, 0, 0, 0x80, 4, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0};
    request.insert(request.end(), name.begin(), name.end());
    request.push_back('\r');
    request.push_back(0x00);
    peer.send(3, {'E', 'V', 'I', 'L'});
    serve(request);
  }

  // What the outside folder holds: its one file, unchanged.
  void outside_untouched() {
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(outside.path()))
      ++entries;
    EXPECT_EQ(entries, 1u);
    std::ifstream in(outside.path() / "SECRET.TXT");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "secret");
  }

  testing::TempFolder outside;
};

TEST_F(DriveRoots, NoNameFormLeavesTheDrive) {
  const std::string up = "..\\" + outside.path().filename().string().substr(0, 8);
  struct Case {
    bool adfs;
    std::string name;
  };
  const Case cases[] = {
      {false, "..\\SECRET.TXT"},
      {false, "\\..\\SECRET.TXT"},
      {false, "C:..\\SECRET.TXT"},
      {false, "C:\\..\\..\\SECRET.TXT"},
      {false, up + "\\SECRET.TXT"},
      {false, outside.path().string() + "/SECRET.TXT"},
      {false, "C:" + outside.path().string() + "/SECRET.TXT"},
      {false, "\\\\HOST\\SHARE\\SECRET.TXT"},
      {false, "LINK\\SECRET.TXT"},
      {false, "LINK\\NEW.TXT"},
      {false, "PEEK.TXT"},
      {true, "^.SECRET#TXT"},
      {true, "$.^.SECRET#TXT"},
      {true, ":2.^.SECRET#TXT"},
      {true, "$.LINK.SECRET#TXT"},
      {true, "$.LINK.NEW#TXT"},
      {true, "PEEK#TXT"},
  };
  // The same calls on names inside the drive work.
  EXPECT_NE(find(0x80, "IN.TXT"), 0);
  save("SAVED.TXT");
  EXPECT_EQ(std::filesystem::file_size(c_drive.path() / "SAVED.TXT"), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    z.filing.adfs_not_dos_names = c.adfs;
    for (const uint8_t mode : {0x40, 0x80, 0xC0}) EXPECT_EQ(find(mode, c.name), 0) << int(mode);
    save(c.name);
    outside_untouched();
    still_serves();
  }
}

}  // namespace
}  // namespace resident
