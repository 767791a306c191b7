/*
 * Decimal parsing skips spaces, takes one sign and stops at the first non-digit, giving 0 for
 * none; exit ends through os_exit.
 */
#include <stdlib.h>

#include "os.h"

long atol(const char* s) {
  while (*s == ' ') ++s;
  const int negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  unsigned long v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) v = v * 10 + (unsigned long)(*s - '0');
  return negative ? -(long)v : (long)v;
}

int atoi(const char* s) {
  return (int)atol(s);
}

int abs(int v) {
  return v < 0 ? -v : v;
}

void exit(int rc) {
  os_exit(0, rc);
}
