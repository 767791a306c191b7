// Key texts from a client: copied out of its memory and placed in the keyboard queue, with
// "!" as the escape for control characters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace resident {

struct Zembrin;

// Copies from seg:off until a NUL or size - 1 bytes, then appends a NUL. The offset wraps
// inside the segment, as the PC's would.
void copy_far_string(Zembrin& z, char* dst, size_t size, uint16_t seg, uint16_t off);
// Translates the "!" escapes of src into dst, producing at most `limit` characters and a NUL:
// "!!" gives "!", "!" and a character above 20h gives that character AND 1Fh, any other "!"
// stays. -1 when source characters remain once `limit` have been produced, else 0.
int translate_keys(const char* src, int limit, char* dst);
// The translated text into `kb_que`, all or nothing: -1 when it does not fit.
int put_keys(Zembrin& z, const char* text);

}  // namespace resident
