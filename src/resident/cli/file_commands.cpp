// The commands on files and the filing system's settings: CLOSE, DEL, EXEC, RENAME (REN),
// SPOOL, LIB, FSSTATE, ADFS_NAMES and DOS_NAMES.
#include <string>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/names.h"
#include "resident/filing/open_files.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// Locked files are found too: DEL itself then reports the ones that cannot go.
constexpr AdfsAtts kDeletable{true, true, true, false};

// Reports the failing name itself and hands the code back to do_wild_list.
int del_file(Zembrin& z, const std::string& name, int) {
  const int rc = adfs_rm(z, name);
  if (rc != 0) output_error_strings(z, "DEL: Can't delete file '%s'.\n", name.c_str());
  return rc;
}

}  // namespace

int do_close(Zembrin& z, char*, char*, int) {
  return adfs_close(z, 0);
}

int do_del(Zembrin& z, char* first, char* rest, int) {
  return do_wild_list(z, first, rest, kDeletable, del_file, "DEL");
}

// Closes the current exec file before opening the new one, so if either step fails no exec file is
// left set.
int do_exec(Zembrin& z, char* first, char*, int) {
  uint16_t& exec = z.oscalls.exec_handle;
  if (exec != 0) {
    const int rc = adfs_close(z, exec);
    // Cleared before the result is checked, so a failed close does not leave the old handle behind
    // for the next EXEC.
    exec = 0;
    if (rc != 0) {
      output_error_string(z, "EXEC: Could not close existing exec file.\n");
      return rc;
    }
  }
  uint16_t h = 0;
  if (const int rc = adfs_open(z, first, kModeRead, h); rc != 0) {
    output_error_string(z, "EXEC: Could not open exec file.\n");
    return rc;
  }
  exec = h;
  return 0;
}

// The first name arrives already split off; the second is taken from rest, and anything after it
// counts as a syntax error. The index makes the help show REN or RENAME, whichever entry was
// matched.
int do_rename(Zembrin& z, char* first, char* rest, int index) {
  char second[kArgSize + 1];
  if (!arg_extract(second, kArgSize, rest) || !rest_empty(rest)) {
    output_error_string(z, "RENAME: Two arguents needed.\n");
    disp_help(z, index, 1);
    return kErrSyntax;
  }
  const int rc = adfs_rename(z, first, second);
  if (rc != 0) output_error_strings(z, "RENAME: Unable to rename '%s' to '%s'.\n", first, second);
  return rc;
}

// Without a name this just ends spooling. Unlike EXEC, it ignores the result of closing the old
// file and goes on to the new one.
int do_spool(Zembrin& z, char* first, char*, int) {
  uint16_t& spool = z.output.spool_handle;
  if (spool != 0) {
    adfs_close(z, spool);
    spool = 0;
  }
  if (*first == '\0') return 0;
  uint16_t h = 0;
  const int rc =
      adfs_mk_trunc(z, first, kModeWrite, z.filing.default_load, z.filing.default_exec, h);
  if (rc != 0) {
    output_error_string(z, "SPOOL: Could not open spool file.\n");
    return rc;
  }
  // Set only once the open has succeeded; after a failure the handle stays 0 and spooling is off.
  spool = h;
  return 0;
}

// An empty argument shows the library path; otherwise the path is replaced by the argument.
int do_lib(Zembrin& z, char* first, char*, int) {
  if (*first == '\0') {
    std::string list;
    adfs_get_lib(z, list);
    output_strings(z, "LIB: current library path '%s'.\n", list.c_str());
    return 0;
  }
  const int rc = adfs_set_lib(z, first);
  if (rc != 0) output_error_strings(z, "LIB: Could not change library path to '%s'.\n", first);
  return rc;
}

int do_adfs_state(Zembrin& z, char*, char*, int) {
  debug_print_adfs_state(z);
  return 0;
}

// The mode set here stays in force for later commands: CHDIR picks its separator by it, and DIR
// decides whether to convert its argument.
int do_adfs_names(Zembrin& z, char*, char*, int) {
  set_adfs_names(z, true);
  output_string(z, "Using ADFS names.\n");
  return 0;
}

int do_dos_names(Zembrin& z, char*, char*, int) {
  set_adfs_names(z, false);
  output_string(z, "Using DOS names.\n");
  return 0;
}

}  // namespace resident
