// A Zembrin with its heap and filing system initialised, and C: and A: on temporary host
// folders.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/dos/host_drive.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/open_files.h"
#include "resident/heap.h"
#include "resident/support/resident_fixture.h"

namespace resident::testing {

// A fresh host folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "vantrel-filing-XXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class FilingFixture : public ResidentFixture {
 protected:
  void SetUp() override {
    pc.dos().drives().mount(2, std::make_unique<pc::HostDrive>(c_drive.path().string()));
    pc.dos().drives().mount(0, std::make_unique<pc::HostDrive>(a_drive.path().string()));
    m_malloc_init(z, layout::kHeap, layout::kHeapSize, 0);
    ASSERT_EQ(adfs_init(z), 0);
  }

  // Host paths below C:, written with DOS separators.
  std::filesystem::path host(const std::string& dos) const {
    std::string rel = dos;
    for (char& c : rel)
      if (c == '\\') c = '/';
    return c_drive.path() / rel;
  }
  void host_write(const std::string& dos, const std::string& bytes) {
    std::ofstream(host(dos), std::ios::binary) << bytes;
  }
  std::string host_read(const std::string& dos) const {
    std::ifstream in(host(dos), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool host_exists(const std::string& dos) const { return std::filesystem::exists(host(dos)); }
  void host_remove(const std::string& dos) { std::filesystem::remove(host(dos)); }
  void host_mkdir(const std::string& dos) { std::filesystem::create_directory(host(dos)); }
  void host_read_only(const std::string& dos) {
    std::filesystem::permissions(host(dos), std::filesystem::perms::owner_read |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
  }

  // DOS's own current directory on C:, as the prompt's CD leaves it.
  void dos_chdir(const std::string& dir) { ASSERT_EQ(pc.dos().files().change_dir(dir), 0) << dir; }
  // DOS's current transfer area (INT 21h 2Fh).
  pc::FarPtr dta() {
    pc::Regs r = z.pc.regs();
    r.ax = 0x2F00;
    z.pc.int86(0x21, r);
    return {r.es, r.bx};
  }
  // Writes text through an ADFS handle.
  void put(uint16_t handle, const std::string& text) {
    z.pc.copy_in(layout::kIoBuffer, text.data(), text.size());
    uint16_t done = 0;
    ASSERT_EQ(adfs_write(z, handle, layout::kIoBuffer, static_cast<uint16_t>(text.size()), done),
              0);
  }

  TempFolder c_drive, a_drive;
};

}  // namespace resident::testing
