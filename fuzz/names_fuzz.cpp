// Arbitrary coprocessor names through name translation, in both name modes and from a few
// current directories. A name that is accepted must come out as a full DOS name that stays
// on its drive: a drive letter, the root, and 8.3 levels with no `.` or `..` left (the leaf
// may be empty: a name that ends in a separator names no file of the directory).
#include <string>
#include <string_view>

#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/filing/names.h"

namespace fuzz {

namespace {

constexpr std::string_view kDirs[] = {"\\", "\\ARM\\", "\\P\\Q\\", "\\A\\B\\C\\D\\E\\F\\G\\H\\"};

void check_full_name(const std::string& full) {
  if (full.size() > resident::kMaxName) broken("a full name longer than its buffer");
  if (full.size() < 3 || full[0] < 'A' || full[0] > 'Z' || full[1] != ':' || full[2] != '\\')
    broken("a full name without its drive and root");
  if (full.size() == 3) return;
  size_t from = 3;
  while (from <= full.size()) {
    const size_t end = std::min(full.find('\\', from), full.size());
    if (end == full.size() && end == from) return;
    std::string base, ext;
    int wild = 0;
    if (resident::check_name_component(std::string_view(full).substr(from, end - from), base, ext,
                                       wild) != 0)
      broken("a full name with a level that is not an 8.3 name");
    from = end + 1;
  }
}

}  // namespace

void fuzz_names(const uint8_t* data, size_t size) {
  if (size == 0) return;
  static ResidentHost host(ScratchDrive::Seed::Empty);
  host.input([&] {
    resident::Zembrin& z = host.z();
    z.filing.adfs_not_dos_names = data[0] & 1;
    const int drive = (data[0] >> 1) & 3;
    const std::string_view dir = kDirs[(data[0] >> 3) & 3];
    const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string full;
    if (resident::convert_to_fullname_from(z, name, drive, dir, full) == 0) check_full_name(full);
  });
}

}  // namespace fuzz
