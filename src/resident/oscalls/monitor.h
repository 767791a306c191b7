// Monitoring of the coprocessor's requests: trace lines to the debug stream while register-2
// monitoring is on (the MONITOR command).
#pragma once

namespace resident {

struct Zembrin;

void r2_monitor(Zembrin& z, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace resident
