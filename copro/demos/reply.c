/*
 * Writes a byte count and then the text backwards, cut to fit.
 */
#include "reply.h"

#include "stdio.h"

unsigned make_reply(const char* text, unsigned limit, char* reply, unsigned size) {
  unsigned n = 0, at, i;
  int head;
  while (n < limit && text[n] != '\0') ++n;
  head = snprintf(reply, size, "%u bytes, reversed: ", n < limit ? n + 1 : limit);
  /* snprintf returns the untruncated length, hence the clamp. */
  at = head < 0 ? 0 : (unsigned)head >= size ? size - 1 : (unsigned)head;
  for (i = 0; i < n && at + 1 < size; ++i) reply[at++] = text[n - 1 - i];
  reply[at] = '\0';
  return at + 1;
}
