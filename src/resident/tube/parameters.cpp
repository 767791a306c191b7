/*
 * Moves parameter blocks and texts over register 2 a byte at a time, and packs 32-bit values into
 * such blocks. A negative result from the register calls is a time-out and ends a block early. The
 * value helpers touch only memory, so a block is decoded after it arrives or filled before it
 * goes.
 */
#include "resident/tube/parameters.h"

#include "resident/tube/registers.h"

namespace resident {

namespace {
bool is_terminator(int c) {
  return c == '\r' || c == '\n' || c == '\0';
}
}  // namespace

int rd_parms_reg2(Zembrin& z, uint8_t* buf, int count, int* received) {
  int n = 0;
  int result = 0;
  for (; n < count; ++n) {
    const int c = rd_reg2(z);
    if (c < 0) {
      result = c;
      break;
    }
    buf[n] = static_cast<uint8_t>(c);
  }
  if (received) *received = n;
  return result;
}

int wr_parms_reg2(Zembrin& z, const uint8_t* buf, int count) {
  for (int n = 0; n < count; ++n)
    if (const int r = wr_reg2(z, buf[n]); r < 0) return r;
  return 0;
}

int rdstr_reg2(Zembrin& z, char* buf, int size) {
  if (size <= 0) return kStringTooLong;
  for (int n = 0; n < size; ++n) {
    const int c = rd_reg2(z);
    if (c < 0) {
      buf[n] = '\0';
      return c;
    }
    if (is_terminator(c)) {
      buf[n] = '\0';
      return 0;
    }
    buf[n] = static_cast<char>(c);
  }
  // All size bytes hold text by now, so the last character gives way to the NUL; with size 20, 19
  // characters and a terminator still fit.
  buf[size - 1] = '\0';
  // The rest of the text is dropped, up to its terminator or the link's silence.
  for (int c = rd_reg2(z); c >= 0 && !is_terminator(c); c = rd_reg2(z)) {
  }
  return kStringTooLong;
}

int wrstr_reg2(Zembrin& z, const char* text) {
  for (; *text != '\0'; ++text)
    if (wr_reg2(z, static_cast<uint8_t>(*text)) < 0) break;
  // Tried even after a character timed out, so that a reader which recovers still finds an end to
  // the text.
  return wr_reg2(z, 0);
}

void get_qbyte(const uint8_t* buf, int index, int step, uint32_t* value) {
  uint32_t v = 0;
  // The bytes 00 00 80 00 give 8000h with step -1 and 800000h with step +1.
  for (int i = 0; i < 4; ++i) v = (v << 8) | buf[step > 0 ? index + 3 - i : index + i];
  *value = v;
}

void qbyte(uint8_t* buf, int index, int step, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    buf[step > 0 ? index + i : index + 3 - i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace resident
