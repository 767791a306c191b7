// The card: its port base, the presence test with the base from ARMREG.DAT, and the reset
// that brings the coprocessor up with its banner.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// Break types of the reset.
enum : int { kSoftReset = 0, kPowerOnReset = 1 };

// 0 with the eight ports set from a base of 300h to 3C0h in steps of 8; -1 with nothing
// changed for any other value.
int set_base_address(Zembrin& z, uint32_t base);
// 1 when a card answers at the base ARMREG.DAT names (300h without the file); 0 otherwise.
int check_presence(Zembrin& z);
// 0 once the coprocessor has started its output; -526 when it never does.
int reset_parasite(Zembrin& z, int break_type);
// The reset, the banner read up to its NUL (dropped, or printed), and the acknowledgement.
int silent_reset_parasite(Zembrin& z, int break_type);
int noisey_printf_reset_parasite(Zembrin& z, int break_type);

}  // namespace resident
