#include <stdint.h>
#include <string.h>

/* Whole words where both ends allow them: the card's CPU moves a word in the time of a byte.
 * Strings are read a word at a time only once the reading pointer is aligned, so that no read
 * goes further past a terminator than the aligned word that holds it. */
typedef unsigned __attribute__((may_alias)) word_t;
typedef unsigned short __attribute__((may_alias)) half_t;

#define ONES 0x01010101u
#define HIGHS 0x80808080u

/* Non-zero when a byte of w is zero. */
static inline unsigned has_zero(unsigned w) {
  return (w - ONES) & ~w & HIGHS;
}

static inline int aligned(const void* p) {
  return ((uintptr_t)p & 3) == 0;
}

static inline int same_offset(const void* a, const void* b) {
  return (((uintptr_t)a ^ (uintptr_t)b) & 3) == 0;
}

void* memcpy(void* dst, const void* src, size_t n) {
  unsigned char* d = dst;
  const unsigned char* s = src;
  if (same_offset(d, s)) {
    for (; n && !aligned(d); --n) *d++ = *s++;
    for (; n >= 16; n -= 16, d += 16, s += 16) {
      const word_t* sw = (const word_t*)s;
      word_t* dw = (word_t*)d;
      const unsigned a = sw[0], b = sw[1], c = sw[2], e = sw[3];
      dw[0] = a;
      dw[1] = b;
      dw[2] = c;
      dw[3] = e;
    }
    for (; n >= 4; n -= 4, d += 4, s += 4) *(word_t*)d = *(const word_t*)s;
  }
  while (n--) *d++ = *s++;
  return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
  unsigned char* d = dst;
  const unsigned char* s = src;
  if (d <= s || d >= s + n) return memcpy(dst, src, n);
  /* The destination overlaps the end of the source: from the top down. */
  d += n;
  s += n;
  if (same_offset(d, s)) {
    for (; n && !aligned(d); --n) *--d = *--s;
    for (; n >= 4; n -= 4) {
      d -= 4;
      s -= 4;
      *(word_t*)d = *(const word_t*)s;
    }
  }
  while (n--) *--d = *--s;
  return dst;
}

void* memset(void* dst, int c, size_t n) {
  unsigned char* d = dst;
  const unsigned char b = (unsigned char)c;
  for (; n && !aligned(d); --n) *d++ = b;
  const unsigned w = b * ONES;
  for (; n >= 16; n -= 16, d += 16) {
    word_t* dw = (word_t*)d;
    dw[0] = w;
    dw[1] = w;
    dw[2] = w;
    dw[3] = w;
  }
  for (; n >= 4; n -= 4, d += 4) *(word_t*)d = w;
  while (n--) *d++ = b;
  return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char *x = a, *y = b;
  if (same_offset(x, y)) {
    for (; n && !aligned(x); --n, ++x, ++y) {
      if (*x != *y) return *x - *y;
    }
    for (; n >= 4 && *(const word_t*)x == *(const word_t*)y; n -= 4, x += 4, y += 4) {
    }
  }
  for (; n; --n, ++x, ++y) {
    if (*x != *y) return *x - *y;
  }
  return 0;
}

size_t strlen(const char* s) {
  const char* p = s;
  for (; !aligned(p); ++p) {
    if (!*p) return (size_t)(p - s);
  }
  while (!has_zero(*(const word_t*)p)) p += 4;
  while (*p) ++p;
  return (size_t)(p - s);
}

char* strcpy(char* dst, const char* src) {
  char* d = dst;
  if (same_offset(d, src)) {
    for (; !aligned(src); ++d, ++src) {
      if ((*d = *src) == 0) return dst;
    }
    unsigned w;
    for (; !has_zero(w = *(const word_t*)src); d += 4, src += 4) *(word_t*)d = w;
    /* The word with the terminator: as much of it as belongs to the string. */
    if ((w & 0xFF) == 0) {
      *d = 0;
    } else if ((w & 0xFF00) == 0) {
      *(half_t*)d = (unsigned short)w;
    } else if ((w & 0xFF0000) == 0) {
      *(half_t*)d = (unsigned short)w;
      d[2] = 0;
    } else {
      *(word_t*)d = w;
    }
    return dst;
  }
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

char* strncpy(char* dst, const char* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  memset(dst + i, 0, n - i);
  return dst;
}

char* strcat(char* dst, const char* src) {
  strcpy(dst + strlen(dst), src);
  return dst;
}

/* The order of the first byte at which two words differ or the first ends (little-endian). */
static int word_order(unsigned x, unsigned y) {
  const unsigned stop = (x ^ y) | has_zero(x);
  const int shift = (stop & 0xFF) ? 0 : (stop & 0xFF00) ? 8 : (stop & 0xFF0000) ? 16 : 24;
  return (int)((x >> shift) & 0xFF) - (int)((y >> shift) & 0xFF);
}

int strcmp(const char* a, const char* b) {
  if (!same_offset(a, b)) return strncmp(a, b, (size_t)-1);
  for (; !aligned(a); ++a, ++b) {
    const unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x != y) return x - y;
    if (!x) return 0;
  }
  const word_t* p = (const word_t*)a;
  const word_t* q = (const word_t*)b;
  unsigned x, y;
  do {
    x = *p++;
    y = *q++;
  } while (x == y && !has_zero(x));
  return word_order(x, y);
}

int strncmp(const char* a, const char* b, size_t n) {
  if (same_offset(a, b)) {
    for (; n && !aligned(a); --n, ++a, ++b) {
      const unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
      if (x != y) return x - y;
      if (!x) return 0;
    }
    /* Equal words without a terminator; the first that differs or ends is done by bytes. */
    for (; n >= 4; n -= 4, a += 4, b += 4) {
      const unsigned w = *(const word_t*)a;
      if (w != *(const word_t*)b || has_zero(w)) break;
    }
  }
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
