/*
 * Moves double words, blocks and strings between host buffers and the emulated memory. The
 * segmented calls make one host copy when contiguous() says the range does not wrap, and otherwise
 * step byte by byte through read8 and write8. Whichever way is taken, a write flags its pages in
 * dirty_, and restore_written() relies on those flags to put back just the changed pages.
 */
#include "pc/memory.h"

#include <cstring>

namespace pc {

uint32_t Memory::read32(uint16_t seg, uint16_t off) const {
  // The high word's offset wraps too: at off FFFEh it comes from offset 0 of the same segment.
  return read16(seg, off) | (uint32_t{read16(seg, static_cast<uint16_t>(off + 2))} << 16);
}

void Memory::write32(uint16_t seg, uint16_t off, uint32_t v) {
  write16(seg, off, static_cast<uint16_t>(v));
  write16(seg, static_cast<uint16_t>(off + 2), static_cast<uint16_t>(v >> 16));
}

void Memory::note_pages_between(uint32_t first, uint32_t last) {
  // note_written() has flagged both end pages. With first 3 and last 6 this flags pages 4 and 5.
  if (last > first + 1) std::memset(dirty_.data() + first + 1, 1, last - first - 1);
}

bool Memory::contiguous(uint16_t off, uint32_t lin, size_t n) {
  // Off FFF0h with n 10h just fits; one byte more would wrap.
  return off + n <= 0x10000 && lin + n <= kMemorySize;
}

void Memory::copy_in(uint16_t seg, uint16_t off, const void* src, size_t n) {
  if (n == 0) return;  // the source of nothing may be no buffer at all
  if (const uint32_t lin = linear(seg, off); contiguous(off, lin, n)) {
    std::memcpy(bytes_.data() + lin, src, n);
    // The memcpy went round write8, so the pages are flagged here.
    note_written(lin, n);
    return;
  }
  const auto* s = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < n; ++i) write8(seg, static_cast<uint16_t>(off + i), s[i]);
}

void Memory::copy_out(uint16_t seg, uint16_t off, void* dst, size_t n) const {
  if (n == 0) return;
  if (const uint32_t lin = linear(seg, off); contiguous(off, lin, n)) {
    std::memcpy(dst, bytes_.data() + lin, n);
    return;
  }
  auto* d = static_cast<uint8_t*>(dst);
  for (size_t i = 0; i < n; ++i) d[i] = read8(seg, static_cast<uint16_t>(off + i));
}

void Memory::fill(uint16_t seg, uint16_t off, uint8_t v, size_t n) {
  // note_written() finds the last byte as lin + n - 1, which needs n of at least 1.
  if (n == 0) return;
  if (const uint32_t lin = linear(seg, off); contiguous(off, lin, n)) {
    std::memset(bytes_.data() + lin, v, n);
    note_written(lin, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) write8(seg, static_cast<uint16_t>(off + i), v);
}

std::string Memory::read_string(uint16_t seg, uint16_t off, size_t limit) const {
  std::string s;
  for (size_t i = 0; i < limit; ++i) {
    const uint8_t c = read8(seg, static_cast<uint16_t>(off + i));
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

void Memory::write_string(uint16_t seg, uint16_t off, const std::string& s) {
  copy_in(seg, off, s.data(), s.size());
  write8(seg, static_cast<uint16_t>(off + s.size()), 0);
}

void Memory::copy_in_linear(uint32_t lin, const void* src, size_t n) {
  const auto* s = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < n; ++i) write8(lin + static_cast<uint32_t>(i), s[i]);
}

void Memory::copy_out_linear(uint32_t lin, void* dst, size_t n) const {
  auto* d = static_cast<uint8_t*>(dst);
  for (size_t i = 0; i < n; ++i) d[i] = read8(lin + static_cast<uint32_t>(i));
}

// The image must hold the memory as it was at the last clear_dirty(), since unflagged pages are
// left alone.
void Memory::restore_written(const uint8_t* image) {
  constexpr size_t kPage = size_t{1} << kPageShift;
  // Eight flags are tested as one 64-bit word; kPages is 1024, a multiple of 8, so the load stays
  // inside the array.
  for (uint32_t p = 0; p < kPages; p += 8) {
    uint64_t eight;
    std::memcpy(&eight, dirty_.data() + p, sizeof eight);
    if (eight == 0) continue;
    for (uint32_t q = p; q < p + 8; ++q)
      if (dirty_[q]) std::memcpy(bytes_.data() + q * kPage, image + q * kPage, kPage);
  }
  clear_dirty();
}

}  // namespace pc
