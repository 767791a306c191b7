// How a file's extension says where its load and execution addresses live.
#include <cctype>
#include <string>

#include "resident/filing/open_files.h"

namespace resident {

namespace {

struct NatureRow {
  const char* ext;
  uint16_t nature;
};

// In the order they are tried; a trailing '&' comes after them.
constexpr NatureRow kNatures[] = {
    {"AX1", kNatureLoad1000}, {"AXE", kNatureLoad8000},    {"AXM", kNatureModule},
    {"AXH", kNatureHeader},   {"AXR", kNatureRelocatable},
};

}  // namespace

uint16_t extension_nature(std::string_view full) {
  const size_t dot = full.rfind('.');
  const size_t sep = full.find_last_of("\\:");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
    return kNatureData;
  std::string ext(full.substr(dot + 1));
  if (ext.empty()) return kNatureData;
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const NatureRow& row : kNatures)
    if (ext == row.ext) return row.nature;
  return ext.back() == '&' ? kNatureAmpersand : kNatureData;
}

bool nature_has_header(uint16_t nature) {
  return nature == kNatureHeader || nature == kNatureAmpersand;
}

}  // namespace resident
