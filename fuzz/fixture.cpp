/*
 * Reduces what a run left behind to a list of named hashes and compares two lists by position, so
 * both runs must add their parts in the same order.
 */
#include "fuzz/fixture.h"

#include <cstdio>
#include <functional>
#include <string_view>

namespace fuzz {

std::tm FixedClock::start_local() {
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 give January 2026.
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_hour = 12;
  return t;
}

void Digest::add(std::string name, const void* bytes, size_t n) {
  add(std::move(name),
      std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(bytes), n)));
}

void Digest::add_memory(const pc::Memory& mem) {
  // Pages not written since the restore are as the snapshot has them, in every run.
  constexpr uint32_t kPage = uint32_t{1} << pc::Memory::kPageShift;
  char name[32];
  for (uint32_t p = 0; p < pc::Memory::kPages; ++p) {
    if (!mem.dirty(p)) continue;
    std::snprintf(name, sizeof name, "memory %05X", p * kPage);
    add(name, mem.data() + p * kPage, kPage);
  }
}

std::string Digest::differences(const Digest& other) const {
  // Unequal counts would pair unrelated parts by index, so no single part is named.
  if (parts_.size() != other.parts_.size()) return "the pages of memory written";
  std::string d;
  for (size_t i = 0; i < parts_.size(); ++i)
    if (parts_[i] != other.parts_[i]) d += parts_[i].first + "; ";
  return d;
}

void Repeat::differ(const std::string& parts) {
  std::fprintf(stderr, "the second run differs in: %s\n", parts.c_str());
  // broken must not return, since differ is declared noreturn.
  broken("two runs of one input differ: the restore left state behind");
}

}  // namespace fuzz
