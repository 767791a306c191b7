// FX: an OSBYTE call from the command line, changing the PC's settings exactly as the
// coprocessor's own OSBYTE requests do.
#include <cstdio>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/oscalls/osbyte.h"
#include "resident/oscalls/r2_parser.h"
#include "resident/zembrin.h"

namespace resident {

int do_fx(Zembrin& z, char* first, char* rest, int index) {
  int a = 0, x = 0, y = 0;
  char* spare = z.cli.scan_spare;
  if (std::sscanf(first, "%d %127s", &a, spare) != 1 ||
      std::sscanf(rest, "%d %d %127s", &x, &y, spare) == 3) {
    output_error_string(z, "FX: Illegal arguments.\n");
    disp_help(z, index, 1);
    return kErrSyntax;
  }
  int x_out = 0, y_out = 0, carry = 0;
  if (osbyte(z, a, x, y, &x_out, &y_out, &carry) != 0) {
    output_error_strings(z, "FX: Unrecognised OSBYTE (A X Y) = (%d %d %d)\n", a, x, y);
    return kErrBadCommand;
  }
  return 0;
}

int do_fs_errors(Zembrin& z, char* first, char*, int index) {
  string_to_upper(first, first);
  uint16_t on = 0;
  if (set_debug_flag(z, first, index, on) != 0) return kErrSyntax;
  ignore_fs_errors(z, on ? 0 : 1);
  return 0;
}

}  // namespace resident
