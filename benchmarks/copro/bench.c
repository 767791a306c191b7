/* BENCH: the coprocessor's side of the whole-system benchmarks, one measure a run.
 *   BENCH LOAD name           loads the file after the program; prints its length and sum
 *   BENCH SUM length          the same without the load: sums what memory holds
 *   BENCH SAVE name length    fills length bytes with the pattern and saves them as the file
 *   BENCH FILL length         the same without the save
 *   BENCH BYTE count          makes count OS_Byte calls (86h, the text cursor)
 *   BENCH TEXT bytes          prints that much text in lines of 80 bytes, CR LF included
 * Each run is measured against one that does everything but the work (SUM for LOAD, FILL for
 * SAVE, a count of 0 for BYTE and TEXT). The sum is the 32-bit sum of the bytes, so that the PC
 * side can check what arrived. */
#include <stdlib.h>
#include <string.h>

#include "os.h"
#include "stdio.h"

extern char __bss_end[];

static unsigned char* work_area(void) {
  return (unsigned char*)(((unsigned)__bss_end + 0xFFF) & ~0xFFFu);
}

/* The pattern saved and expected back: byte i is (i * 7 + i / 256) mod 256. */
static unsigned char pattern(unsigned i) {
  return (unsigned char)(i * 7 + (i >> 8));
}

static unsigned sum(const unsigned char* p, unsigned n) {
  unsigned s = 0;
  for (unsigned i = 0; i < n; ++i) s += p[i];
  return s;
}

static void load(const char* name) {
  unsigned char* area = work_area();
  unsigned regs[4] = {(unsigned)area, 0, 0, 0};
  int type = 0;
  os_file(0xFF, name, regs, &type);
  printf("loaded %u sum %u\n", regs[2], sum(area, regs[2]));
}

static void summed(unsigned length) {
  printf("summed %u sum %u\n", length, sum(work_area(), length));
}

/* With name 0 only the filling. */
static void save(const char* name, unsigned length) {
  unsigned char* area = work_area();
  for (unsigned i = 0; i < length; ++i) area[i] = pattern(i);
  if (name) {
    unsigned regs[4] = {0x8000, 0x8000, (unsigned)area, (unsigned)area + length};
    int type = 0;
    os_file(0, name, regs, &type);
  }
  printf("%s %u sum %u\n", name ? "saved" : "filled", length, sum(area, length));
}

static void bytes(unsigned count) {
  int x = 0, y = 0;
  for (unsigned i = 0; i < count; ++i) os_byte(0x86, 0, 0, &x, &y, 0);
  printf("made %u calls, cursor %d %d\n", count, x, y);
}

/* Each line is its number and a filler to 78 characters, then CR LF. */
static void text(unsigned total) {
  char line[81];
  memset(line, '.', 78);
  line[78] = '\r';
  line[79] = '\n';
  line[80] = 0;
  memset(line, '0', 10);
  unsigned lines = total / 80;
  for (unsigned n = 1; n <= lines; ++n) {
    /* The number counts up in place, digit by digit, so that making the text costs little
     * beside printing it. */
    int i = 9;
    while (line[i] == '9') line[i--] = '0';
    ++line[i];
    os_write0(line);
  }
}

/* The next word of the command line, copied into word (at most size - 1 characters). */
static const char* next_word(const char* s, char* word, unsigned size) {
  while (*s == ' ') ++s;
  unsigned n = 0;
  while (*s > ' ') {
    if (n + 1 < size) word[n++] = *s;
    ++s;
  }
  word[n] = 0;
  return s;
}

int main(void) {
  const char* command;
  os_getenv(&command, 0, 0);
  char word[64], name[64], number[16];
  const char* rest = next_word(next_word(command, word, sizeof word), word, sizeof word);
  if (strcmp(word, "LOAD") == 0) {
    next_word(rest, name, sizeof name);
    load(name);
  } else if (strcmp(word, "SUM") == 0) {
    next_word(rest, number, sizeof number);
    summed((unsigned)atol(number));
  } else if (strcmp(word, "FILL") == 0) {
    next_word(rest, number, sizeof number);
    save(0, (unsigned)atol(number));
  } else if (strcmp(word, "SAVE") == 0) {
    next_word(next_word(rest, name, sizeof name), number, sizeof number);
    save(name, (unsigned)atol(number));
  } else if (strcmp(word, "BYTE") == 0) {
    next_word(rest, number, sizeof number);
    bytes((unsigned)atol(number));
  } else if (strcmp(word, "TEXT") == 0) {
    next_word(rest, number, sizeof number);
    text((unsigned)atol(number));
  } else {
    printf(
        "BENCH LOAD name | SUM length | SAVE name length | FILL length | BYTE count | "
        "TEXT bytes\n");
    return 1;
  }
  return 0;
}
