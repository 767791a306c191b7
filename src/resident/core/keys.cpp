/*
 * Carries a client's key text into the keyboard queue. The text is first copied out of the
 * client's segment, then put_keys translates it into a work buffer and queues it only if the whole
 * result fits.
 */
#include "resident/core/keys.h"

#include "resident/display/queue.h"
#include "resident/zembrin.h"

namespace resident {

void copy_far_string(Zembrin& z, char* dst, size_t size, uint16_t seg, uint16_t off) {
  if (size == 0) return;
  size_t n = 0;
  for (; n + 1 < size; ++n) {
    const char c = static_cast<char>(z.pc.mem().read8(seg, static_cast<uint16_t>(off + n)));
    if (c == '\0') break;
    dst[n] = c;
  }
  dst[n] = '\0';
}

// The limit counts characters produced, not read: "!M" takes one place and becomes 4Dh AND 1Fh =
// 0Dh.
int translate_keys(const char* src, int limit, char* dst) {
  int n = 0;
  while (*src != '\0' && n < limit) {
    // Signed, so a byte of 80h or more is negative, fails the test against 20h and leaves the "!"
    // as it stands.
    const signed char next = static_cast<signed char>(src[1]);
    if (*src == '!' && next == '!') {
      dst[n++] = '!';
      src += 2;
    } else if (*src == '!' && next > 0x20) {
      dst[n++] = static_cast<char>(next & 0x1F);
      src += 2;
    } else {
      dst[n++] = *src++;
    }
  }
  dst[n] = '\0';
  return *src != '\0' ? -1 : 0;
}

int put_keys(Zembrin& z, const char* text) {
  Queue& kb = z.devices.kb_que;
  char work[kQueueMax + 1];
  const int room = kb.q_free < kQueueMax ? kb.q_free : kQueueMax;
  if (translate_keys(text, room, work) != 0) return -1;
  for (const char* p = work; *p != '\0'; ++p) fill_queue(z, kb, static_cast<uint8_t>(*p));
  return 0;
}

}  // namespace resident
