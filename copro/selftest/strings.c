/* The runtime's string and memory functions against plain byte loops, on every alignment of
 * their arguments and every length up to several words, and on strings that end in the last
 * word of memory: the command line gives where memory ends, above the program's stack, and
 * any read beyond that word stops the program. */
#include <stdio.h>
#include <string.h>

#include "os.h"

#define SPAN 40   /* the longest length tried */
#define OFFSETS 5 /* every alignment, and one a word on */
#define AREA (SPAN + 16)

static unsigned checks, failures;

/* Every failure is counted, but only the first twenty are printed. */
static void check(int ok, const char* what, int i, int j, int n) {
  ++checks;
  if (!ok && ++failures <= 20) printf("FAIL %s %d %d %d\n", what, i, j, n);
}

static int sign(int v) {
  return (v > 0) - (v < 0);
}

static int same(const unsigned char* x, const unsigned char* y, int n) {
  for (int k = 0; k < n; ++k)
    if (x[k] != y[k]) return 0;
  return 1;
}

/* Reference for memcmp: bytes compare as unsigned, and callers take only the sign, since the
   standard does not fix the size of the result. */
static int byte_cmp(const unsigned char* x, const unsigned char* y, int n) {
  for (int k = 0; k < n; ++k)
    if (x[k] != y[k]) return x[k] - y[k];
  return 0;
}

static int byte_strncmp(const char* x, const char* y, int n) {
  for (int k = 0; k < n; ++k) {
    const unsigned char p = (unsigned char)x[k], q = (unsigned char)y[k];
    if (p != q) return p - q;
    if (!p) break;
  }
  return 0;
}

/* Two word-aligned areas with guard bytes all round. */
static unsigned area_a[AREA / 4 + 4], area_b[AREA / 4 + 4], area_r[AREA / 4 + 4];
/* The bases skip one word, so indexes -4 to -1 are in bounds and catch a write below the area. */
#define A ((unsigned char*)area_a + 4)
#define B ((unsigned char*)area_b + 4)
#define R ((unsigned char*)area_r + 4)

static void fill(unsigned char* base, unsigned char seed) {
  /* Bit 7 makes each filler byte non-zero, so none can pass for a terminator; the step of 7 makes
     a shifted copy show. */
  for (int k = -4; k < AREA + 8; ++k) base[k] = (unsigned char)(seed + k * 7 + 1) | 0x80;
}

static void memory_calls(void) {
  for (int i = 0; i < OFFSETS; ++i)
    for (int j = 0; j < OFFSETS; ++j)
      for (int n = 0; n <= SPAN; ++n) {
        /* B and R start alike; a byte loop then puts the expected result in R, and comparing from
           B - 4 also finds writes outside the n bytes. */
        fill(A, 1);
        fill(B, 2);
        fill(R, 2);
        for (int k = 0; k < n; ++k) R[j + k] = A[i + k];
        check(memcpy(B + j, A + i, n) == B + j && same(B - 4, R - 4, AREA + 8), "memcpy", i, j, n);

        fill(B, 3);
        fill(R, 3);
        for (int k = 0; k < n; ++k) R[j + k] = 0xA5;
        check(memset(B + j, 0x3A5, n) == B + j && same(B - 4, R - 4, AREA + 8), "memset", i, j, n);

        /* Overlapping both ways within one area. */
        fill(B, 4);
        fill(R, 4);
        /* The bytes go through a separate buffer, so R shows what an overlapping move must give in
           either direction. */
        unsigned char moved[SPAN];
        for (int k = 0; k < n; ++k) moved[k] = R[i + k];
        for (int k = 0; k < n; ++k) R[j + k] = moved[k];
        check(memmove(B + j, B + i, n) == B + j && same(B - 4, R - 4, AREA + 8), "memmove", i, j,
              n);

        fill(A, 5);
        for (int k = 0; k < n; ++k) B[j + k] = A[i + k];
        check(memcmp(A + i, B + j, n) == 0, "memcmp equal", i, j, n);
        for (int k = 0; k < n; ++k) {
          const unsigned char kept = B[j + k];
          /* The byte is tried one below and one above, then put back, so that the areas differ in
             a single place at a time. */
          for (int d = -1; d <= 1; d += 2) {
            B[j + k] = (unsigned char)(kept + d);
            check(sign(memcmp(A + i, B + j, n)) == sign(byte_cmp(A + i, B + j, n)), "memcmp differ",
                  i, j, k);
          }
          B[j + k] = kept;
        }
      }
}

/* A string of n characters at p, none of them zero. */
static void put_string(char* p, int n, unsigned char seed) {
  /* Values are odd, 1 to 127: never a terminator, and positive whether char is signed or not. */
  for (int k = 0; k < n; ++k) p[k] = (char)(((seed + k * 13) & 0x7F) | 1);
  p[n] = 0;
}

static void string_calls(void) {
  for (int i = 0; i < OFFSETS; ++i)
    for (int j = 0; j < OFFSETS; ++j)
      for (int n = 0; n <= SPAN; ++n) {
        char* a = (char*)A + i;
        char* b = (char*)B + j;
        fill(A, 6);
        put_string(a, n, 9);
        check(strlen(a) == (size_t)n, "strlen", i, j, n);

        fill(B, 7);
        fill(R, 7);
        /* n + 1 brings the terminator along; memcpy itself has been checked by memory_calls, which
           main runs first. */
        memcpy(R + j, a, n + 1);
        check(strcpy(b, a) == b && same(B - 4, R - 4, AREA + 8), "strcpy", i, j, n);

        fill(B, 8);
        fill(R, 8);
        /* Limits run from zero to past the terminator: with n 3, m 2 leaves two characters
           unterminated and m 5 adds two zeros. */
        for (int m = 0; m <= n + 2 && j + m < AREA; ++m) {
          fill(B, 8);
          for (int k = 0; k < m; ++k) R[j + k] = k < n ? (unsigned char)a[k] : 0;
          check(strncpy(b, a, m) == b && same(B - 4, R - 4, AREA + 8), "strncpy", i, j, m);
          fill(R, 8);
        }

        /* Equal, then differing at each place, then one a prefix of the other. */
        put_string(b, n, 9);
        check(strcmp(a, b) == 0, "strcmp equal", i, j, n);
        for (int m = 0; m <= n + 1; ++m) check(strncmp(a, b, m) == 0, "strncmp equal", i, j, m);
        for (int k = 0; k < n; ++k) {
          const char kept = b[k];
          for (int d = -1; d <= 1; d += 2) {
            b[k] = (char)(((kept + d) & 0x7F) | 1);
            /* Bit 0 is forced on, so 9 plus 1 becomes 11, while 9 minus 1 becomes 9 again and has
               nothing to compare. */
            if (b[k] == kept) continue;
            const int want = sign(byte_strncmp(a, b, n + 1));
            check(sign(strcmp(a, b)) == want, "strcmp differ", i, j, k);
            /* A limit of k stops just before the changed character and must give equality; k + 1
               takes it in. */
            for (int m = k; m <= k + 1; ++m)
              check(sign(strncmp(a, b, m)) == sign(byte_strncmp(a, b, m)), "strncmp differ", i, j,
                    m);
          }
          b[k] = kept;
        }
        if (n > 0) {
          b[n - 1] = 0;
          check(sign(strcmp(a, b)) == 1 && sign(strcmp(b, a)) == -1, "strcmp prefix", i, j, n);
          b[n - 1] = a[n - 1];
        }
        b[n] = (char)0xC1; /* a byte with bit 7 set compares above any character */
        b[n + 1] = 0;
        /* The terminator of a meets 0xC1, which counts as 193; as a signed char it would be -63
           and reverse the order. */
        check(sign(strcmp(a, b)) == -1 && sign(strcmp(b, a)) == 1, "strcmp unsigned", i, j, n);

        fill(B, 10);
        put_string(b, j, 11);
        char joined[2 * SPAN + 8];
        memcpy(joined, b, j);
        memcpy(joined + j, a, n + 1);
        check(strcat(b, a) == b && strcmp(b, joined) == 0, "strcat", i, j, n);

        for (int k = 0; k < n; ++k) check(strchr(a, a[k]) <= a + k, "strchr found", i, k, n);
        check(strchr(a, 0) == a + n && strchr(a, 0x80) == 0, "strchr end", i, j, n);
      }
}

/* Strings whose terminator lies in the last word of memory, at each of its four bytes. */
static void at_the_end(char* end) {
  for (int last = 1; last <= 4; ++last)
    for (int n = 0; n <= SPAN; ++n) {
      /* The terminator falls at end - last whatever n is: with end on a word boundary, 1 puts it
         in the final byte and 4 in the first byte of the last word. Up to 44 bytes below end are
         overwritten, so they must be free. */
      char* s = end - last - n;
      put_string(s, n, 12);
      char copy[SPAN + 8];
      check(strlen(s) == (size_t)n, "end strlen", last, 0, n);
      for (int j = 0; j < 4; ++j) {
        check(strcpy(copy + j, s) == copy + j && strcmp(copy + j, s) == 0, "end strcpy", last, j,
              n);
        check(strcmp(s, copy + j) == 0 && strncmp(s, copy + j, n + 4) == 0, "end strcmp", last, j,
              n);
      }
      check(strchr(s, 0) == s + n && strchr(s, 0x80) == 0, "end strchr", last, 0, n);
      /* copy + 3 still holds the string from the last turn of the loop above. */
      check(memcmp(s, copy + 3, n + 1) == 0, "end memcmp", last, 0, n);
    }
}

/* No 0x prefix is taken, as x ends the number: 1F gives 31, 0x1F gives 0. */
static unsigned long hex(const char* s) {
  unsigned long v = 0;
  for (;; ++s) {
    const char c = *s;
    if (c >= '0' && c <= '9') {
      v = v * 16 + (unsigned long)(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      v = v * 16 + (unsigned long)(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      v = v * 16 + (unsigned long)(c - 'a' + 10);
    } else {
      return v;
    }
  }
}

int main(void) {
  const char* command = 0;
  unsigned limit = 0;
  const unsigned char* start = 0;
  os_getenv(&command, &limit, &start);
  /* The argument follows the first space; without one the pointer is null and at_the_end is
     skipped. */
  const char* arg = strchr(command, ' ');
  memory_calls();
  string_calls();
  if (arg) at_the_end((char*)hex(arg + 1));
  printf("strings: %u checks, %u failed%s\n", checks, failures, arg ? "" : " (no memory end)");
  return failures != 0;
}
