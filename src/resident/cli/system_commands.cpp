// The commands that act on the PC's screen and the connection: CLS, EXIT, STDIOON,
// STDIOOFF, MODE and the comment.
#include <cstdio>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/bios_primitives.h"
#include "resident/display/messages.h"
#include "resident/display/vdu.h"
#include "resident/zembrin.h"

namespace resident {

int do_cls(Zembrin& z, char*, char*, int) {
  scr_clear(z);
  return 0;
}

int do_exit(Zembrin& z, char*, char*, int) {
  z.core.exittodos = 1;
  return 0;
}

int do_stdio_on(Zembrin& z, char*, char*, int) {
  set_stdio(z, 1);
  return 0;
}

int do_stdio_off(Zembrin& z, char*, char*, int) {
  set_stdio(z, 0);
  return 0;
}

int do_mode(Zembrin& z, char* first, char*, int index) {
  uint16_t mode = 0, page = 0;
  if (*first == '\0') {
    get_mode_page(z, mode, page);
    output_strings(z, "MODE: Current DOS video mode %d (page %d)\n", mode, page);
    return 0;
  }
  // The BIOS takes the mode in AL: a number beyond a byte would set some other mode.
  int wanted = 0;
  if (std::sscanf(first, "%d", &wanted) != 1 || wanted < 0 || wanted > 0xFF) {
    output_error_strings(z, "MODE: Illegal DOS video mode (%s)\n", first);
    disp_help(z, index, 1);
    return kErrSyntax;
  }
  set_mode(z, wanted);
  scr_clear(z);
  get_mode_page(z, mode, page);
  if (mode != wanted)
    output_error_strings(z, "MODE: Unable to change to DOS video mode %d (in mode %d)\n", wanted,
                         mode);
  return 0;
}

int do_nothing(Zembrin&, char*, char*, int) {
  return 0;
}

}  // namespace resident
