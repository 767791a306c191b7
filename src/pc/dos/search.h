// Find first and find next (4Eh, 4Fh) with DOS's 43-byte transfer area. The area carries
// the search on, as in DOS: the pattern, the mask, the entry reached and, where DOS keeps
// a directory cluster, the number of the listing taken at find first.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/dos/drives.h"

namespace pc {

using Dta = std::array<uint8_t, 43>;

namespace dta {
constexpr size_t kDrive = 0x00;
constexpr size_t kPattern = 0x01;
constexpr size_t kMask = 0x0C;
constexpr size_t kIndex = 0x0D;
constexpr size_t kListing = 0x0F;
constexpr size_t kAttributes = 0x15;
constexpr size_t kTime = 0x16;
constexpr size_t kDate = 0x18;
constexpr size_t kSize = 0x1A;
constexpr size_t kName = 0x1E;
}  // namespace dta

class Search {
 public:
  // Listings kept for searches in progress; older ones end with "no more files".
  static constexpr size_t kListings = 16;

  explicit Search(Drives& drives) : drives_(drives) {}

  uint16_t first(std::string_view pattern, uint16_t mask, Dta& area);
  uint16_t next(Dta& area);

 private:
  friend class Snapshot;
  struct Listing {
    uint16_t id = 0;
    std::vector<DirEntry> entries;
  };
  // Fills the area from the first entry at or after the area's index that fits.
  uint16_t advance(const Listing& l, Dta& area);

  Drives& drives_;
  std::array<Listing, kListings> listings_;
  uint16_t next_id_ = 1;
};

// Whether an entry with these attributes is found under the mask.
bool mask_admits(uint16_t mask, uint8_t attributes);

}  // namespace pc
