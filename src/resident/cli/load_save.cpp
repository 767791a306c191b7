// LOAD and SAVE: whole files between the filing system and coprocessor memory, as OSFILE
// moves them.
#include <cstdio>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/filing/filing_calls.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint8_t kOsfileSave = 0x00;
constexpr uint8_t kOsfileLoad = 0xFF;
// An execution-address field whose low byte is not 0 loads at the file's own address.
constexpr uint32_t kOwnAddress = 0xFF;

}  // namespace

int do_load(Zembrin& z, char* first, char* rest, int index) {
  unsigned address = 0;
  uint32_t load = 0, exec = kOwnAddress, start = 0, end = 0;
  if (!rest_empty(rest)) {
    // Exactly one conversion may succeed. The trailing %s is there to catch surplus text: "8000 x"
    // converts two items and is refused, as is a word that is not hexadecimal.
    if (std::sscanf(rest, "%x %127s", &address, z.cli.scan_spare) != 1) {
      output_error_string(z, "LOAD: Illegal load address.\n");
      disp_help(z, index, 1);
      return kErrSyntax;
    }
    load = address;
    // A zero low byte makes the address just given count; without an argument exec keeps
    // kOwnAddress and the file's own address is used.
    exec = 0;
  }
  uint8_t type = 0;
  const int rc = osfile(z, kOsfileLoad, first, load, exec, start, end, type);
  if (rc != 0) output_error_strings(z, "LOAD: cannot load '%s'.\n", first);
  return rc;
}

int do_save(Zembrin& z, char* first, char* rest, int index) {
  unsigned start = 0, length = 0, end = 0, exec = 0, load = 0;
  // The form with a length is tried first. "8000 + 100" gives k = 2 and end 8100h, while "8000
  // 8100" stops at the missing plus with k = 1 and is scanned again as start and end.
  int k = std::sscanf(rest, "%x + %x %x %x %127s", &start, &length, &exec, &load, z.cli.scan_spare);
  if (k == 1)
    k = std::sscanf(rest, "%x %x %x %x %127s", &start, &end, &exec, &load, z.cli.scan_spare);
  else
    end = start + length;
  // A fifth item lands in the spare word and makes k 5, so surplus arguments are refused along
  // with too few.
  if (k < 2 || k > 4) {
    output_error_string(z, "SAVE: Illegal number of arguments.\n");
    disp_help(z, index, 1);
    return kErrSyntax;
  }
  // Omitted addresses fall back to start: two numbers set both exec and load from it, three set
  // only load.
  if (k == 2) exec = start;
  if (k <= 3) load = start;
  uint32_t l = load, e = exec, s = start, t = end;
  uint8_t type = 0;
  const int rc = osfile(z, kOsfileSave, first, l, e, s, t, type);
  if (rc != 0) output_error_strings(z, "SAVE: cannot save '%s'.\n", first);
  return rc;
}

}  // namespace resident
