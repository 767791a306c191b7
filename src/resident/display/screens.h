// The DOS screen and the coprocessor's screen share the display: whichever is not live is
// kept with its mode, page, cursor and both text video memories, and the two change places
// at connect and disconnect.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

constexpr uint16_t kCgaSeg = 0xB800;
constexpr uint16_t kCgaBytes = 0x4000;
constexpr uint16_t kMaSeg = 0xB000;
constexpr uint16_t kMaBytes = 0x1000;

// Saves the DOS screen, prepares an empty coprocessor screen (mode 7, else mode 2) and makes
// DOS live again. 0, or -1 after a message.
int init_display(Zembrin& z);
int swap_in_arm_screen(Zembrin& z);
int swap_out_arm_screen(Zembrin& z);
// Exchanges the live screen with the saved one; 0, or -1 with nothing changed.
int swap_screens(Zembrin& z);

}  // namespace resident
