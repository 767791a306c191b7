/*
 * Prints a formatted trace line to the debug stream, or returns at once while the flag is clear.
 */
#include "resident/oscalls/monitor.h"

#include <cstdarg>

#include "resident/zembrin.h"

namespace resident {

void r2_monitor(Zembrin& z, const char* fmt, ...) {
  if (!z.core.r2_monitor_debug_flag) return;
  va_list ap;
  va_start(ap, fmt);
  z.pc.vprintf(z.core.stddebug, fmt, ap);
  va_end(ap);
}

}  // namespace resident
