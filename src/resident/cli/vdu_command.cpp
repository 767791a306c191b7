// VDU: codes from the command line straight into the VDU driver.
#include <cstdio>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/display/vdu.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// The code a word stands for, a number 0 to 255 or a character in double quotes, or -1.
int vdu_code(Zembrin& z, const char* word) {
  int n = 0;
  if (std::sscanf(word, "%d %127s", &n, z.cli.scan_spare) == 1) return n >= 0 && n <= 255 ? n : -1;
  char c = 0, close = 0;
  if (std::sscanf(word, "\" %c %c %127s", &c, &close, z.cli.scan_spare) == 2 && close == '"')
    return static_cast<unsigned char>(c);
  return -1;
}

}  // namespace

int do_vdu(Zembrin& z, char* first, char* rest, int index) {
  bool bad = false;
  char word[kArgSize + 1];
  for (const char* w = first; w != nullptr;
       w = arg_extract(word, kArgSize, rest) ? word : nullptr) {
    const int code = vdu_code(z, w);
    if (code < 0) {
      bad = true;
      break;
    }
    scr_putc(z, code);
  }
  // Completes a sequence still waiting for its parameters.
  for (int i = 0; i < 8; ++i) scr_putc(z, 0);
  if (!bad) return 0;
  output_error_string(z, "VDU: Illegal vdu code(s) in list.\n");
  disp_help(z, index, 1);
  return kErrSyntax;
}

}  // namespace resident
