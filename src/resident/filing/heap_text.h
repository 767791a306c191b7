// Texts the filing system keeps in the private heap: the names of open files and the copies
// a library search works on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace resident {

struct Zembrin;

// False when the heap has no room.
bool heap_text_copy(Zembrin& z, std::string_view text, uint16_t& at);
// Releases the copy and clears the pointer.
void heap_text_free(Zembrin& z, uint16_t& at);
std::string heap_text(const Zembrin& z, uint16_t at);

}  // namespace resident
