/* A check of the card's ARM and of the coprocessor runtime: the same source built for the ARM
 * and for the host must print the same text. It exercises what gcc makes of ordinary C:
 * checksums over bytes, halfwords and words, division and 64-bit arithmetic through libgcc,
 * structure copies, recursion, jump tables, and the runtime's printf and string functions. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef __arm__
#include "os.h"
static void say(const char* text) {
  os_write0(text);
}
static void say_inline(void) {
  os_writes("OS_WriteS text");
}
#else
static void say(const char* text) {
  fputs(text, stdout);
}
static void say_inline(void) {
  fputs("OS_WriteS text", stdout);
}
#endif

static uint8_t bytes[4096];

/* CRC-32 one bit at a time: 0u - (crc & 1) is all ones when the low bit is set and zero otherwise,
   so the mask applies the polynomial without a branch. */
static uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

static void checksums(void) {
  uint32_t x = 12345;
  for (size_t i = 0; i < sizeof bytes; ++i) {
    /* Unsigned arithmetic wraps at 32 bits by definition, so both builds fill the array with the
       same bytes. */
    x = x * 1103515245u + 12345u;
    bytes[i] = (uint8_t)(x >> 16);
  }
  printf("crc32 %08x\n", (unsigned)crc32(bytes, sizeof bytes));
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < sizeof bytes; ++i) {
    a = (a + bytes[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  printf("adler32 %08x\n", (unsigned)((b << 16) | a));
  /* Halfwords take the machine's byte order, so this sum agrees only between builds of the same
     endianness. */
  const int16_t* halves = (const int16_t*)bytes;
  const int8_t* signed_bytes = (const int8_t*)bytes;
  int32_t sum16 = 0, sum8 = 0;
  for (size_t i = 0; i < sizeof bytes / 2; ++i) sum16 += halves[i];
  for (size_t i = 0; i < sizeof bytes; ++i) sum8 += signed_bytes[i];
  printf("signed sums %d %d\n", (int)sum16, (int)sum8);
}

static void division(void) {
  static const int32_t numerators[] = {0, 7, -7, 100000, -2147483647 - 1, 2147483647, 12345678};
  static const int32_t denominators[] = {1, 3, -3, 7, -1000, 65536};
  uint32_t mix = 0;
  for (size_t i = 0; i < sizeof numerators / sizeof *numerators; ++i) {
    for (size_t j = 0; j < sizeof denominators / sizeof *denominators; ++j) {
      /* No denominator is 0 or -1, so the smallest integer never meets the one quotient that
         overflows. As unsigned, -7 / -3 is 0 with remainder 4294967289, where the signed pair
         gives 2 and -1. */
      const int32_t n = numerators[i], d = denominators[j];
      const uint32_t un = (uint32_t)n, ud = (uint32_t)d;
      mix = mix * 31 + (uint32_t)(n / d) + (uint32_t)(n % d) * 7 + un / ud + un % ud * 13;
    }
  }
  printf("div32 %08x\n", (unsigned)mix);
  const int64_t big = -1234567890123456789ll;
  const uint64_t ubig = 0xFEDCBA9876543210ull;
  printf("div64 %d %u %x %x\n", (int)(big / 1000000007), (unsigned)(big % 1000000007),
         (unsigned)(ubig / 12345), (unsigned)((ubig / 12345) >> 32));
  /* The cast comes before the multiplication, which would otherwise wrap at 32 bits; the full
     product prints as 12345676dcba9880. */
  const uint64_t product = (uint64_t)0xFFFFFFF0u * 0x12345678u;
  const int64_t sproduct = (int64_t)-123456789 * 987654321;
  printf("mul64 %08x%08x %d\n", (unsigned)(product >> 32), (unsigned)product,
         (int)(sproduct >> 20));
  /* The shift pair cuts out bits 20 to 43, a98765; the signed shift rounds down, about -1096.5 to
     -1097. */
  printf("shifts %x %x %d\n", (unsigned)(ubig >> 36), (unsigned)(ubig << 20 >> 40),
         (int)(big >> 50));
}

struct point {
  int x, y;
  char name[13];
};

static int fib(int n) {
  return n < 2 ? n : fib(n - 1) + fib(n - 2);
}

static const char* weekday(int d) {
  switch (d) {
    case 0:
      return "Sun";
    case 1:
      return "Mon";
    case 2:
      return "Tue";
    case 3:
      return "Wed";
    case 4:
      return "Thu";
    case 5:
      return "Fri";
    case 6:
      return "Sat";
    default:
      return "?";
  }
}

static void language(void) {
  struct point points[4];
  for (int i = 0; i < 4; ++i) {
    struct point p = {i * 3, -i, "point"};
    /* The digit replaces the terminator that followed "point", so the string has to end one place
       later: points[3] holds "point3". */
    p.name[5] = (char)('0' + i);
    p.name[6] = 0;
    points[i] = p;
  }
  struct point copy = points[3];
  printf("struct %d %d %s\n", copy.x, copy.y, copy.name);
  printf("fib %d\n", fib(20));
  for (int d = 0; d < 8; ++d) printf("%s ", weekday(d));
  printf("\n");
  int values[10] = {5, -3, 9, 0, 2, 8, -7, 1, 4, 6};
  /* Insertion sort: values[0] to values[i - 1] are in order already, and larger ones move up to
     open a place for v. */
  for (int i = 1; i < 10; ++i) {
    const int v = values[i];
    int j = i;
    for (; j > 0 && values[j - 1] > v; --j) values[j] = values[j - 1];
    values[j] = v;
  }
  for (int i = 0; i < 10; ++i) printf("%d,", values[i]);
  printf("\n");
}

static void strings(void) {
  char buffer[64];
  strcpy(buffer, "ARM");
  strcat(buffer, " coprocessor");
  /* Only the sign of strcmp is printed, as its size may differ between libraries; strncmp stops at
     two characters and gives 0. */
  printf("%s %u %d %d\n", buffer, (unsigned)strlen(buffer), strcmp(buffer, "ARM") > 0,
         strncmp(buffer, "ARX", 2));
  /* Source and destination overlap, so a plain forward copy would repeat "AR"; the result is
     "ARARM co". */
  memmove(buffer + 2, buffer, 6);
  buffer[8] = 0;
  printf("%s %s\n", buffer, strchr(buffer, 'c'));
  memset(buffer, 'z', 5);
  printf("%.5s %d\n", buffer, memcmp(buffer, "zzzzz", 5));
  volatile size_t limit = 8; /* truncates, on purpose */
  /* The return is the untruncated length, 11, while the buffer gets seven characters and a
     terminator, "12345-6". */
  const int n = snprintf(buffer, limit, "%d-%d", 12345, 67890);
  printf("snprintf %d %s\n", n, buffer);
}

static void formatting(void) {
  printf("[%d] [%5d] [%-5d] [%05d] [%+d]\n", -42, -42, -42, -42, 7);
  printf("[%u] [%x] [%X] [%08x] [%3x]\n", 4000000000u, 0xBEEFu, 0xBEEFu, 0xABCu, 0x12345u);
  printf("[%ld] [%lu] [%lx] [%8ld]\n", -123456789l, 3000000000ul, 0xCAFEBABEul, 99l);
  printf("[%s] [%8s] [%-8s] [%.2s] [%c] [%3c] [%%]\n", "text", "right", "left", "cut", 'Q', 'w');
  /* The star takes 6 as the width of 17, and the precision pads 5 to 005. */
  printf("[%*d] [%.3d] [%d] [%d]\n", 6, 17, 5, 0, -2147483647 - 1);
}

int main(void) {
  say("selftest\n");
  checksums();
  division();
  language();
  strings();
  formatting();
  say_inline();
  say("\nend\n");
  return 0;
}
