// Installation of the client interrupt and the resident's entry, `armintdis`: the busy query
// answered at once, everything else served on the resident's own stack with the caller's
// registers in a frame there.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// The client interrupt.
inline constexpr int ARMINT = 100;

// Records the resident context where the entry reaches it through its code segment alone.
void saveregs(Zembrin& z);
// Validates the number, keeps the old vector and points the vector at `armintdis`. A number
// outside 0 to 255 ends the program.
void install_armint(Zembrin& z, int number);
void restore_armint(Zembrin& z);
// INT 21h 31h; returns only if DOS refuses.
void stay_resident(Zembrin& z, uint8_t code, uint16_t paragraphs);
// INT 21h 4Ch.
void dos_exit(Zembrin& z, uint8_t code);

}  // namespace resident
