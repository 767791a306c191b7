// Running a file from the library path: a program is copied into coprocessor memory and
// started through register 4; a command file becomes the exec file.
#include "resident/cli/run_file.h"

#include <cstring>
#include <string>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/names.h"
#include "resident/filing/open_files.h"
#include "resident/tube/file_transfers.h"
#include "resident/tube/framing.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint32_t kTypedMask = 0xFFF00000;
constexpr uint32_t kTypeRun = 0xFF8;
constexpr uint32_t kTypeExec = 0xFFE;
constexpr uint32_t kRunAddress = 0x8000;
constexpr uint8_t kStartProgram = 4;

uint32_t file_type(uint32_t load) {
  return (load >> 8) & 0xFFF;
}

// The wildcard that lets any extension match a name given without one.
const char* wildcard_suffix(const Zembrin& z, const std::string& name) {
  if (!adfs_names(z)) {
    const size_t at = name.find_last_of("\\.");
    return at == std::string::npos || name[at] == '\\' ? ".*" : "";
  }
  const size_t at = name.find_last_of(".#");
  if (at == std::string::npos) return "#*";
  if (name[at] == '#') return "";
  return name.size() - at - 1 <= 8 ? "#*" : "";
}

// The first match of the search that can be run, or -1; -417 when none could and one was
// refused for not fitting in coprocessor memory. The search is left open.
int run_first_match(Zembrin& z, int mode, int& reply) {
  std::string full;
  int failed = -1;
  while (adfs_find_lib_next(z, full) == 0) {
    const DosNamesWhile found(z);
    const int rc = r2cli_run_file(z, full, mode, reply);
    if (rc == 0) return 0;
    if (rc == kErrDoesNotFit) failed = rc;
  }
  return failed;
}

}  // namespace

bool is_command_file(uint32_t load, uint32_t exec) {
  return (load == 0 && exec == 0xFFFFFFFF) ||
         ((load & kTypedMask) == kTypedMask && file_type(load) == kTypeExec);
}

int run_or_exec_command(Zembrin& z, const char* line, int mode) {
  std::string name(line, std::strcspn(line, " \t\n\v\f\r"));
  const bool named = !name.empty();
  name += wildcard_suffix(z, name);
  int reply = 0;
  // No name, or one too long for the 128-byte name buffer, names no file.
  if (!named || name.size() > kArgSize - 1) {
    const int rc = wr_reg2(z, 0x00);
    return rc != 0 ? rc : -1;
  }
  if (adfs_find_lib_start(z, name, z.filing.adfs_no_atts) != 0) {
    const int rc = wr_reg2(z, 0x00);
    output_error_string(z, "r2cli:    Out of memory.\n");
    return rc != 0 ? rc : kErrLibStart;
  }
  const int run = run_first_match(z, mode, reply);
  if (run != 0) reply = 0x00;
  const int written = wr_reg2(z, static_cast<uint16_t>(reply));
  const int ended = adfs_find_lib_end(z);
  if (written != 0) return written;
  if (ended != 0) return kErrFileList;
  return run;
}

int r2cli_run_file(Zembrin& z, const std::string& name, int mode, int& reply) {
  reply = 0x00;
  uint16_t h = 0;
  if (adfs_open(z, name, kModeRead, h) != 0) return kErrCantOpen;
  uint32_t load = 0, exec = 0;
  if (adfs_get_load_exec(z, h, load, exec) != 0) {
    adfs_close(z, h);
    return kErrCantExecute;
  }
  if (is_command_file(load, exec)) {
    if (mode == 0) return cli_exec_file(z, h);
    adfs_close(z, h);
    return kErrCantExec;
  }
  if ((load & kTypedMask) == kTypedMask) {
    if (file_type(load) != kTypeRun) {
      adfs_close(z, h);
      return kErrBadArthur;
    }
    load = exec = kRunAddress;
  }
  const int rc = cli_load_set_run_file(z, h, load, exec);
  adfs_close(z, h);
  if (rc == kErrDoesNotFit) return rc;
  if (rc != 0) return kErrRunFailed;
  reply = kReplyStarted;
  return 0;
}

int cli_load_set_run_file(Zembrin& z, uint16_t handle, uint32_t load, uint32_t exec) {
  uint32_t length = 0;
  if (adfs_len(z, handle, length) != 0) return kErrFileLength;
  // A file that cannot fit is refused before any of it moves.
  if (const int rc = wraf_tube(z, handle, 0, length, load); rc != 0)
    return rc == kErrDoesNotFit ? rc : kErrAcrossTube;
  // The start is framed as a transfer header of its own type.
  if (wr_transfer_header(z, kStartProgram, exec) != 0) return kErrStartTimeout;
  return 0;
}

int cli_exec_file(Zembrin& z, uint16_t handle) {
  // A command file run from another one takes its place, as EXEC does: the one it replaces
  // is closed, not left open without a reader.
  uint16_t& exec = z.oscalls.exec_handle;
  if (exec != 0 && exec != handle) adfs_close(z, exec);
  exec = handle;
  return 0;
}

}  // namespace resident
