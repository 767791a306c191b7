// Offsets in the program segment prefix that DOS builds for every program.
#pragma once

#include <cstdint>

namespace pc::psp {

constexpr uint16_t kInt20 = 0x00;        // CD 20
constexpr uint16_t kMemoryTop = 0x02;    // first paragraph beyond the program's memory
constexpr uint16_t kInt22 = 0x0A;        // terminate address
constexpr uint16_t kInt23 = 0x0E;        // Ctrl+Break address
constexpr uint16_t kInt24 = 0x12;        // critical error address
constexpr uint16_t kParent = 0x16;       // parent PSP segment
constexpr uint16_t kHandles = 0x18;      // job file table, 20 bytes
constexpr uint16_t kHandleCount = 0x32;  // size of the job file table
constexpr uint16_t kHandlePtr = 0x34;    // far pointer to the job file table
constexpr uint16_t kTailLength = 0x80;   // command tail length
constexpr uint16_t kTail = 0x81;         // command tail, ended by CR
constexpr uint16_t kSize = 0x100;
constexpr uint16_t kParagraphs = kSize / 16;

}  // namespace pc::psp
