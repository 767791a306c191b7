// A program's C stdio over DOS: text written to a handle through a buffer in its data segment.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace pc {

struct StdioBuffer {
  uint16_t seg;
  uint16_t off;
  uint16_t size;
};

// INT 21h 40h in buffer-sized pieces; stops at the first failing write.
void dos_write(Machine& m, const StdioBuffer& buf, uint16_t handle, std::string_view text);
void dos_vprintf(Machine& m, const StdioBuffer& buf, uint16_t handle, const char* fmt, va_list ap);

}  // namespace pc
