// A DOS file's contents moved into or out of coprocessor memory on register 3, through one
// 16 KB buffer from the private heap.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

inline constexpr uint16_t kFileTransferBuffer = 16384;

// File to coprocessor memory: 0, a file error (-132 when the file ends first), -526 or -529.
int wraf_tube(Zembrin& z, uint16_t handle, uint32_t offset, uint32_t length, uint32_t address);
// Coprocessor memory to the file: 0, a file error, -526 or -528.
int rdaf_tube(Zembrin& z, uint16_t handle, uint32_t offset, uint32_t length, uint32_t address);

}  // namespace resident
