#include <stdint.h>
#include <string.h>

/* Whole words where both ends allow them: the card's CPU moves a word in the time of a byte. */
typedef unsigned __attribute__((may_alias)) word_t;

void* memcpy(void* dst, const void* src, size_t n) {
  unsigned char* d = dst;
  const unsigned char* s = src;
  if ((((uintptr_t)d ^ (uintptr_t)s) & 3) == 0) {
    for (; n && ((uintptr_t)d & 3); --n) *d++ = *s++;
    for (; n >= 4; n -= 4, d += 4, s += 4) *(word_t*)d = *(const word_t*)s;
  }
  while (n--) *d++ = *s++;
  return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
  unsigned char* d = dst;
  const unsigned char* s = src;
  if (d <= s) return memcpy(dst, src, n);
  while (n--) d[n] = s[n];
  return dst;
}

void* memset(void* dst, int c, size_t n) {
  unsigned char* d = dst;
  const unsigned char b = (unsigned char)c;
  for (; n && ((uintptr_t)d & 3); --n) *d++ = b;
  for (const unsigned w = b * 0x01010101u; n >= 4; n -= 4, d += 4) *(word_t*)d = w;
  while (n--) *d++ = b;
  return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char *x = a, *y = b;
  for (; n; --n, ++x, ++y) {
    if (*x != *y) return *x - *y;
  }
  return 0;
}

size_t strlen(const char* s) {
  const char* p = s;
  while (*p) ++p;
  return (size_t)(p - s);
}

char* strcpy(char* dst, const char* src) {
  char* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

char* strncpy(char* dst, const char* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

char* strcat(char* dst, const char* src) {
  strcpy(dst + strlen(dst), src);
  return dst;
}

int strcmp(const char* a, const char* b) {
  return strncmp(a, b, (size_t)-1);
}

int strncmp(const char* a, const char* b, size_t n) {
  for (; n; --n, ++a, ++b) {
    const unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x != y) return x - y;
    if (!x) break;
  }
  return 0;
}

char* strchr(const char* s, int c) {
  for (;; ++s) {
    if (*s == (char)c) return (char*)s;
    if (!*s) return 0;
  }
}
