// The full initialisation that client function 0 runs: every subsystem from scratch.
#pragma once

namespace resident {

struct Zembrin;

// No card at the port base.
inline constexpr int kNoCard = -301;

// 0; -301 when no card answers; or the failure of the filing or display start-up.
int init_all(Zembrin& z);

}  // namespace resident
