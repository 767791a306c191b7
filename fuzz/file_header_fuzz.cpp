// Arbitrary bytes at the start of a header file (the 35 bytes of text that carry its load and
// execution addresses, then its contents) through the resident's reader: opened for reading
// the header must read or be refused with the file left where it was, the file's length as
// the coprocessor sees it must lie within the file, and a header rewritten in place must read
// back as it was written.
#include <string_view>

#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/filing/dosfile.h"
#include "resident/filing/open_files.h"

namespace fuzz {

namespace {

constexpr const char* kName = "FUZZ.AXH";
constexpr uint32_t kLoad = 0x12345678, kExec = 0x9ABCDEF0;

uint32_t dos_position(resident::Zembrin& z, uint16_t handle) {
  uint32_t at = 0;
  if (resident::dosfile_seek(z, z.filing.adfs_files[handle].dos_handle, 0, 1, at) != 0)
    broken("a header file whose position cannot be read");
  return at;
}

void read_it(resident::Zembrin& z, size_t size) {
  uint16_t handle = 0;
  // A file too short for its header may be refused; any other opens.
  if (resident::adfs_open(z, kName, resident::kModeRead, handle) != 0) {
    if (size >= resident::kHeaderSize) broken("a header file that cannot be opened");
    return;
  }
  const uint32_t before = dos_position(z, handle);
  uint32_t load = 0, exec = 0;
  resident::header_read(z, handle, load, exec);
  if (dos_position(z, handle) != before) broken("reading the header moved the file");
  uint32_t length = 0;
  if (resident::adfs_len(z, handle, length) == 0 && length > size)
    broken("a header file longer than its bytes");
  resident::adfs_close(z, handle);
}

void rewrite_it(resident::Zembrin& z) {
  uint16_t handle = 0;
  if (resident::adfs_open(z, kName, resident::kModeUpdate, handle) != 0) return;
  uint32_t load = 0, exec = 0;
  const bool readable = resident::header_read(z, handle, load, exec) == 0;
  const int updated = resident::header_update(z, handle, kLoad, kExec);
  if (updated == 0 && !readable) broken("a header that does not read was rewritten");
  if (updated == 0 &&
      (resident::header_read(z, handle, load, exec) != 0 || load != kLoad || exec != kExec))
    broken("a rewritten header does not read back as written");
  resident::adfs_close(z, handle);
}

}  // namespace

void fuzz_file_header(const uint8_t* data, size_t size) {
  static ResidentHost host(ScratchDrive::Seed::Empty);
  host.input([&] {
    host.drive().put(kName, std::string_view(reinterpret_cast<const char*>(data), size));
    resident::Zembrin& z = host.z();
    host.run([&] {
      read_it(z, size);
      rewrite_it(z);
    });
  });
}

}  // namespace fuzz
