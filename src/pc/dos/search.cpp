#include "pc/dos/search.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pc {

using namespace dos_error;

namespace {
void put16(Dta& a, size_t at, uint16_t v) {
  a[at] = static_cast<uint8_t>(v);
  a[at + 1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get16(const Dta& a, size_t at) {
  return static_cast<uint16_t>(a[at] | (a[at + 1] << 8));
}

DirEntry dot_entry(const char* name, const DirEntry& dir) {
  DirEntry e = dir;
  e.name.fill(' ');
  std::memcpy(e.name.data(), name, std::strlen(name));
  e.attributes = attr::kDirectory;
  e.size = 0;
  return e;
}
// The entry a path names, as a listing of it alone; empty when the folder lacks it.
Result<std::vector<DirEntry>> one_entry(Drive& drive, const DosPath& path) {
  auto e = drive.stat(path);
  if (e.ok()) return std::vector<DirEntry>{e.value};
  if (e.error == kFileNotFound) return std::vector<DirEntry>{};
  return Result<std::vector<DirEntry>>::fail(e.error);
}
}  // namespace

bool mask_admits(uint16_t mask, uint8_t attributes) {
  // Only the volume label under a mask of exactly 08h; read-only and archive never
  // matter; hidden, system and directory entries need their bits in the mask.
  if (mask == attr::kVolume) return (attributes & attr::kVolume) != 0;
  if (attributes & attr::kVolume) return false;
  const uint8_t special = attributes & (attr::kHidden | attr::kSystem | attr::kDirectory);
  return (special & ~mask) == 0;
}

uint16_t Search::first(std::string_view pattern, uint16_t mask, Dta& area) {
  // A drive or nothing at all names no entry to look for.
  if (pattern.empty() || pattern.back() == ':') return kPathNotFound;
  const ParsedPath p = drives_.parse(pattern, true);
  if (p.fault != PathFault::None && p.fault != PathFault::Wildcard) return kPathNotFound;
  if (p.path.empty()) return kPathNotFound;  // a directory, not a name to look for
  Drive* drive = drives_.get(p.drive);
  const DosPath dir(p.path.begin(), p.path.end() - 1);
  const FcbName& leaf = p.path.back();
  // A name without wildcards finds at most its own entry, so only that entry is looked up.
  const bool exact = std::find(leaf.begin(), leaf.end(), '?') == leaf.end() && leaf[0] != '.';
  auto entries = exact ? one_entry(*drive, p.path) : drive->list(dir);
  if (!entries.ok()) return kPathNotFound;

  Listing& l = listings_[next_id_ % kListings];
  l.id = next_id_;
  next_id_ = static_cast<uint16_t>(next_id_ + 1 == 0 ? 1 : next_id_ + 1);
  l.entries.clear();
  if (!dir.empty() && !exact) {
    const auto self = drive->stat(dir);
    if (self.ok()) {
      l.entries.push_back(dot_entry(".", self.value));
      l.entries.push_back(dot_entry("..", self.value));
    }
  }
  l.entries.insert(l.entries.end(), entries.value.begin(), entries.value.end());

  area.fill(0);
  area[dta::kDrive] = static_cast<uint8_t>(p.drive + 1);
  std::memcpy(&area[dta::kPattern], p.path.back().data(), 11);
  area[dta::kMask] = static_cast<uint8_t>(mask);
  put16(area, dta::kIndex, 0);
  put16(area, dta::kListing, l.id);
  return advance(l, area);
}

uint16_t Search::next(Dta& area) {
  const uint16_t id = get16(area, dta::kListing);
  const Listing& l = listings_[id % kListings];
  if (id == 0 || l.id != id) return kNoMoreFiles;
  return advance(l, area);
}

uint16_t Search::advance(const Listing& l, Dta& area) {
  FcbName pattern;
  std::memcpy(pattern.data(), &area[dta::kPattern], 11);
  const uint8_t mask = area[dta::kMask];
  for (size_t i = get16(area, dta::kIndex); i < l.entries.size(); ++i) {
    const DirEntry& e = l.entries[i];
    if (!matches(pattern, e.name) || !mask_admits(mask, e.attributes)) continue;
    put16(area, dta::kIndex, static_cast<uint16_t>(i + 1));
    area[dta::kAttributes] = e.attributes;
    put16(area, dta::kTime, e.stamp.time);
    put16(area, dta::kDate, e.stamp.date);
    put16(area, dta::kSize, static_cast<uint16_t>(e.size));
    put16(area, dta::kSize + 2, static_cast<uint16_t>(e.size >> 16));
    std::fill(area.begin() + dta::kName, area.end(), 0);
    const std::string name = dos_text(e.name);
    std::memcpy(&area[dta::kName], name.data(), std::min<size_t>(name.size(), 12));
    return kNone;
  }
  put16(area, dta::kIndex, static_cast<uint16_t>(std::min<size_t>(l.entries.size(), 0xFFFF)));
  return kNoMoreFiles;
}

}  // namespace pc
