// Just enough of an ARM assembler for the OS tests: immediate moves, loads and SWIs.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace card::test {

// MOV rd, #value, for any value an ARM immediate can hold.
inline uint32_t mov(int rd, uint32_t value) {
  for (uint32_t rot = 0; rot < 16; ++rot) {
    const uint32_t imm = (value << (2 * rot)) | (rot ? value >> (32 - 2 * rot) : 0);
    if (imm < 256) return 0xE3A00000u | uint32_t(rd) << 12 | rot << 8 | imm;
  }
  throw std::invalid_argument("no ARM immediate for the value");
}
inline uint32_t swi(uint32_t n) {
  return 0xEF000000u | (n & 0xFFFFFF);
}
inline uint32_t ldr(int rd, int rn, uint32_t offset = 0) {
  return 0xE5900000u | uint32_t(rn) << 16 | uint32_t(rd) << 12 | (offset & 0xFFF);
}
inline uint32_t mrs(int rd) {
  return 0xE10F0000u | uint32_t(rd) << 12;
}  // rd = CPSR
inline uint32_t mov_pc(int rm) {
  return 0xE1A0F000u | uint32_t(rm);
}
inline constexpr uint32_t kUndefined = 0xE7F000F0u;

inline std::vector<uint8_t> bytes(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
  return out;
}

}  // namespace card::test
