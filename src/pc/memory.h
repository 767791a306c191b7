// The PC's 1 MiB real-mode address space.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

constexpr uint32_t kMemorySize = 1u << 20;

// A real-mode far pointer.
struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;
  bool operator==(const FarPtr&) const = default;
};

// seg:off -> seg*16+off, wrapping at 1 MiB as the 8086 does.
constexpr uint32_t linear(uint16_t seg, uint16_t off) {
  return ((uint32_t{seg} << 4) + off) & (kMemorySize - 1);
}
constexpr uint32_t linear(FarPtr p) {
  return linear(p.seg, p.off);
}

class Memory {
 public:
  // Writes are noted per page, so that a snapshot puts back only the pages written since.
  static constexpr uint32_t kPageShift = 10;
  static constexpr uint32_t kPages = kMemorySize >> kPageShift;

  Memory() {
    bytes_.fill(0);
    dirty_.fill(0);
  }

  uint8_t read8(uint32_t lin) const { return bytes_[lin & (kMemorySize - 1)]; }
  void write8(uint32_t lin, uint8_t v) {
    lin &= kMemorySize - 1;
    bytes_[lin] = v;
    dirty_[lin >> kPageShift] = 1;
  }

  // Words are little-endian; the second byte's offset wraps inside the segment.
  uint8_t read8(uint16_t seg, uint16_t off) const { return read8(linear(seg, off)); }
  void write8(uint16_t seg, uint16_t off, uint8_t v) { write8(linear(seg, off), v); }
  uint16_t read16(uint16_t seg, uint16_t off) const {
    const uint32_t lin = linear(seg, off);
    const uint32_t next = off == 0xFFFF ? linear(seg, 0) : (lin + 1) & (kMemorySize - 1);
    return static_cast<uint16_t>(bytes_[lin] | bytes_[next] << 8);
  }
  void write16(uint16_t seg, uint16_t off, uint16_t v) {
    const uint32_t lin = linear(seg, off);
    const uint32_t next = off == 0xFFFF ? linear(seg, 0) : (lin + 1) & (kMemorySize - 1);
    bytes_[lin] = static_cast<uint8_t>(v);
    bytes_[next] = static_cast<uint8_t>(v >> 8);
    dirty_[lin >> kPageShift] = 1;
    dirty_[next >> kPageShift] = 1;
  }
  uint32_t read32(uint16_t seg, uint16_t off) const;
  void write32(uint16_t seg, uint16_t off, uint32_t v);

  // Far copies step the offset and wrap it inside the segment.
  void copy_in(uint16_t seg, uint16_t off, const void* src, size_t n);
  void copy_out(uint16_t seg, uint16_t off, void* dst, size_t n) const;
  void fill(uint16_t seg, uint16_t off, uint8_t v, size_t n);
  // Reads a NUL-terminated text of at most `limit` bytes (not counting the NUL).
  std::string read_string(uint16_t seg, uint16_t off, size_t limit) const;
  // Writes the text and a NUL.
  void write_string(uint16_t seg, uint16_t off, const std::string& s);

  // Linear copies wrap at 1 MiB.
  void copy_in_linear(uint32_t lin, const void* src, size_t n);
  void copy_out_linear(uint32_t lin, void* dst, size_t n) const;

  const uint8_t* data() const { return bytes_.data(); }
  // The n writable bytes from lin (n >= 1), which lie whole below 1 MiB; their pages count as
  // written.
  uint8_t* span(uint32_t lin, size_t n) {
    note_written(lin, n);
    return bytes_.data() + lin;
  }

  // Whether page p (of kPages) was written since the last clear_dirty().
  bool dirty(uint32_t page) const { return dirty_[page] != 0; }
  void clear_dirty() { dirty_.fill(0); }
  // Copies back from an image of the whole memory the pages written since clear_dirty(),
  // then clears the flags.
  void restore_written(const uint8_t* image);

 private:
  // True when n bytes from off (at linear address lin) wrap neither in the segment nor at
  // 1 MiB, so that they lie one after another.
  static bool contiguous(uint16_t off, uint32_t lin, size_t n);
  // Marks the pages of n contiguous bytes from lin as written. Up to a page of them lie on
  // the first page and the last, and bytes of a size known here cost two stores.
  void note_written(uint32_t lin, size_t n) {
    const uint32_t first = lin >> kPageShift;
    const uint32_t last = static_cast<uint32_t>((lin + n - 1) >> kPageShift);
    dirty_[first] = 1;
    dirty_[last] = 1;
    if (n > (1u << kPageShift)) note_pages_between(first, last);
  }
  void note_pages_between(uint32_t first, uint32_t last);

  std::array<uint8_t, kMemorySize> bytes_;
  std::array<uint8_t, kPages> dirty_;
};

}  // namespace pc
