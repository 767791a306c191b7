/*
 * Keeps texts in the private heap under near offsets, where 0 means no text: freeing it does
 * nothing and reading it gives an empty string.
 */
#include "resident/filing/heap_text.h"

#include "resident/filing/names.h"
#include "resident/heap.h"
#include "resident/zembrin.h"

namespace resident {

bool heap_text_copy(Zembrin& z, std::string_view text, uint16_t& at) {
  // One byte more than the text for its terminator; a full heap leaves `at` unchanged.
  const uint16_t p = m_malloc(z, static_cast<uint16_t>(text.size() + 1));
  if (p == 0) return false;
  z.pc.write_string(p, std::string(text));
  at = p;
  return true;
}

void heap_text_free(Zembrin& z, uint16_t& at) {
  if (at != 0) m_free(z, at);
  at = 0;
}

std::string heap_text(const Zembrin& z, uint16_t at) {
  return at == 0 ? std::string() : z.pc.read_string(at, kMaxName);
}

}  // namespace resident
