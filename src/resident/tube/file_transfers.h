// A DOS file's contents moved into or out of coprocessor memory on register 3, through one
// 16 KB buffer from the private heap.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

inline constexpr uint16_t kFileTransferBuffer = 16384;
// "Does not fit in coprocessor memory": the block runs past the end of the memory the card
// reported, or past the end of the 32-bit address space.
inline constexpr int kErrDoesNotFit = -417;

// File to coprocessor memory: 0, a file error (-132 when the file ends first), -526, -529, or
// -417 before anything moves.
int wraf_tube(Zembrin& z, uint16_t handle, uint32_t offset, uint32_t length, uint32_t address);
// Coprocessor memory to the file: 0, a file error, -526, -528, or -417 before anything moves.
int rdaf_tube(Zembrin& z, uint16_t handle, uint32_t offset, uint32_t length, uint32_t address);

}  // namespace resident
