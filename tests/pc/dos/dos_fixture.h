// A PC with C: on a fresh temporary folder, a capturing console, a scripted keyboard on
// INT 16h and helpers that call INT 21h with names placed in emulated memory.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pc/dos/host_drive.h"
#include "pc/pc.h"

namespace pc::testing {

namespace fs = std::filesystem;

struct CapturingConsole : Console {
  // Handle 2 goes to err and other handles to out, so a test can tell the two streams apart.
  std::string out, err;
  void con_write(int handle, std::string_view bytes) override {
    (handle == 2 ? err : out).append(bytes);
  }
};

// A folder that lives as long as the test.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp() writes the unique name over the six X's, so it needs a string it can change.
    std::string t = (fs::temp_directory_path() / "vantrel-dos-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    // The calls that take an error code do not throw, which a destructor must not do. Owner
    // permissions come back first, since a folder without them could not be emptied.
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

inline void write_file(const fs::path& p, const std::string& bytes) {
  // Parents are made on the way, so a test can set up "SUB/F" in one call. An existing file is
  // replaced.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string read_file(const fs::path& p) {
  // A missing file reads as an empty string, just like an empty one; fs::exists() tells them
  // apart.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DosTest : ::testing::Test {
  // Where names and buffers go in emulated memory.
  static constexpr uint16_t kSeg = 0x5000;
  static constexpr uint16_t kName = 0x0000;
  static constexpr uint16_t kName2 = 0x0100;
  static constexpr uint16_t kBuf = 0x1000;

  // Members are built in this order and destroyed in reverse: root needs dir, and the folder must
  // outlive the Pc that has files open in it.
  TempDir dir;
  fs::path root = dir.path / "c";
  // The Pc owns the clock and the console through the unique_ptrs below. These plain pointers are
  // for the tests to reach them and must not be deleted.
  VirtualClock* clock = new VirtualClock();
  CapturingConsole* console = new CapturingConsole();
  Pc pc{std::unique_ptr<Clock>(clock), std::unique_ptr<Console>(console)};
  std::deque<uint16_t> keys;  // what INT 16h gives, scan code in the high byte

  DosTest() {
    fs::create_directories(root);
    pc.dos().drives().mount(2, std::make_unique<HostDrive>(root.string()));
    Machine& m = pc.machine();
    // AH=01h looks at the next key and sets ZF when there is none; AH=00h removes it. An empty
    // queue gives 0000h instead of waiting, as nothing could type during the wait.
    m.set_vector(0x16, m.add_rom_handler([this](Regs& r) {
      if (r.ah() == 0x01) {
        r.set_zf(keys.empty());
        if (!keys.empty()) r.ax = keys.front();
      } else if (r.ah() == 0x00) {
        r.ax = 0;
        if (!keys.empty()) {
          r.ax = keys.front();
          keys.pop_front();
        }
      }
    }));
  }

  void type(const std::string& text) {
    // The cast keeps characters from 80h up out of the high byte: E9h becomes 00E9h, not FFE9h.
    // The scan code is thus 0.
    for (char c : text) keys.push_back(static_cast<uint8_t>(c));
  }

  Memory& mem() { return pc.machine().mem(); }

  Regs call(Regs r) {
    pc.machine().int86(0x21, r);
    return r;
  }
  // AH (and AL) with the name at DS:DX.
  Regs call_name(uint16_t ax, const std::string& name, uint16_t cx = 0) {
    mem().write_string(kSeg, kName, name);
    Regs r;
    r.ax = ax;
    r.cx = cx;
    r.ds = r.es = kSeg;
    r.dx = kName;
    return call(r);
  }
  // The error code of a failed call, 0 when it succeeded.
  static uint16_t error(const Regs& r) { return r.cf() ? r.ax : 0; }

  uint16_t open(const std::string& name, uint8_t mode) {
    // A failure is recorded but the test goes on, and the value returned is then the error code
    // and not a handle.
    const Regs r = call_name(static_cast<uint16_t>(0x3D00 | mode), name);
    EXPECT_FALSE(r.cf()) << name << " error " << r.ax;
    return r.ax;
  }
  uint16_t create(const std::string& name, uint16_t attributes = 0) {
    const Regs r = call_name(0x3C00, name, attributes);
    EXPECT_FALSE(r.cf()) << name << " error " << r.ax;
    return r.ax;
  }
  Regs handle_call(uint16_t ax, uint16_t handle, uint16_t cx = 0, uint16_t dx = kBuf) {
    Regs r;
    r.ax = ax;
    r.bx = handle;
    r.cx = cx;
    r.ds = kSeg;
    r.dx = dx;
    return call(r);
  }
  Regs write(uint16_t handle, const std::string& bytes) {
    // The bytes pass through kBuf, so they overwrite what an earlier read or a transfer area left
    // there.
    mem().copy_in(kSeg, kBuf, bytes.data(), bytes.size());
    return handle_call(0x4000, handle, static_cast<uint16_t>(bytes.size()));
  }
  std::string read(uint16_t handle, uint16_t n) {
    const Regs r = handle_call(0x3F00, handle, n);
    EXPECT_FALSE(r.cf()) << "read error " << r.ax;
    if (r.cf()) return "";
    // The length comes from AX, the count really read, so a short read gives a short string.
    std::string s(r.ax, '\0');
    mem().copy_out(kSeg, kBuf, s.data(), s.size());
    return s;
  }
  uint16_t close(uint16_t handle) { return error(handle_call(0x3E00, handle)); }
  Regs seek(uint16_t handle, uint8_t origin, int32_t offset) {
    // The offset travels as CX:DX: -2 becomes FFFFh and FFFEh. The new position comes back in
    // DX:AX.
    const auto o = static_cast<uint32_t>(offset);
    Regs r;
    r.ax = static_cast<uint16_t>(0x4200 | origin);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(o >> 16);
    r.dx = static_cast<uint16_t>(o);
    return call(r);
  }
};

}  // namespace pc::testing
