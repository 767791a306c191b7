/*
 * Writes plain or printf-style text to a DOS handle, passing the stdio area in segment `ds_` with
 * each call; `printf` packs its arguments and goes through `vprintf`.
 */
#include "resident/platform.h"

#include "pc/stdio.h"
#include "resident/layout.h"

namespace resident {

void Platform::write(uint16_t handle, std::string_view text) {
  pc::dos_write(*m_, {ds_, layout::kStdio, layout::kStdioSize}, handle, text);
}

void Platform::vprintf(uint16_t handle, const char* fmt, va_list ap) {
  pc::dos_vprintf(*m_, {ds_, layout::kStdio, layout::kStdioSize}, handle, fmt, ap);
}

void Platform::printf(uint16_t handle, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vprintf(handle, fmt, ap);
  va_end(ap);
}

}  // namespace resident
