/* OSTEST [group...]: runs the named groups of checks, or all of them, and ends with the count
 * of failures as its return code. */
#include <stdio.h>
#include <string.h>

#include "ostest.h"

static const struct {
  const char* name;
  void (*run)(void);
} groups[] = {
    {"OSBYTE", test_osbyte}, {"OSWORD", test_osword},     {"STREAMS", test_streams},
    {"OSFILE", test_osfile}, {"OSGBPB", test_osgbpb},     {"OSCLI", test_oscli},
    {"ESCAPE", test_escape}, {"HANDLERS", test_handlers},
};

unsigned be32(const unsigned char* b) {
  return b[0] | b[1] << 8 | b[2] << 16 | (unsigned)b[3] << 24;
}

void current_dos_name(const char* leaf, char* out, int size) {
  unsigned char record[80] = {0};
  unsigned regs[3] = {(unsigned)record, 1, 0};
  int incomplete = 0;
  char dir[70] = "\\";
  if (!xos_gbpb(6, 0, regs, &incomplete) && record[0] == 1 && record[2] < sizeof dir) {
    memcpy(dir, record + 3, record[2]);
    dir[record[2]] = 0;
  }
  snprintf(out, (size_t)size, "%c:%s%s", record[1] ? record[1] : 'C', dir, leaf);
}

void remove_file(const char* name) {
  unsigned regs[4] = {0};
  xos_file(6, name, regs, 0);
}

/* The command line after the program's name: the groups wanted, in either case. */
static int wanted(const char* command, const char* name) {
  const char* p = strchr(command, ' ');
  int any = 0;
  while (p) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    if (end == p) break;
    any = 1;
    size_t i = 0;
    while (p + i < end && name[i] && (p[i] & ~0x20) == name[i]) ++i;
    if (p + i == end && !name[i]) return 1;
    p = end;
  }
  return !any;
}

int main(void) {
  const char* command;
  os_getenv(&command, 0, 0);
  for (size_t i = 0; i < sizeof groups / sizeof groups[0]; ++i) {
    if (!wanted(command, groups[i].name)) continue;
    ot_group(groups[i].name);
    groups[i].run();
  }
  ot_summary();
  return ot_failed();
}
