// One OSCLI line: a built-in command, else a file from the library path.
#include <cstring>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/tube/file_transfers.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// The reply went out or the link is gone: a lost reply outranks the command's own result.
int reply(Zembrin& z, int result) {
  const int rc = wr_reg2(z, 0x00);
  return rc != 0 ? rc : result;
}

}  // namespace

int r2_cli(Zembrin& z, const char* line) {
  line += std::strspn(line, " *\t");
  if (*line == '\0') return reply(z, 0);
  int result = 0;
  if (cli_builtin(z, line, result) == 0) return reply(z, result);
  const int rc = run_or_exec_command(z, line, 0);
  if (rc == 0 || rc == kTubeTimeout) return rc;
  if (rc == kErrDoesNotFit) {
    output_error_strings(z, "OSCLI: '%s' does not fit in the coprocessor's memory.\n", line);
    return rc;
  }
  output_error_strings(z, "OSCLI: Unknown command - '%s'.\n", line);
  return kErrBadCommand;
}

}  // namespace resident
