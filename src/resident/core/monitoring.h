// The monitoring switches and the stream their trace lines go to.
#pragma once

namespace resident {

struct Zembrin;

// Every switch off; trace lines to standard output.
void init_monitoring(Zembrin& z);
// Clears the eight monitoring switches.
void clear_monitoring_flags(Zembrin& z);

}  // namespace resident
