// `cmd_tab`: the built-in star commands in the order they are matched and listed.
#include <iterator>

#include "resident/cli/commands.h"

namespace resident {

// HELP and CMDS walk the table in this order and print the syntax text as it stands, so its first
// word must be the command's name. Aliases such as CD and CHDIR have entries of their own with the
// same handler; the index passed to the handler lets an error message show the syntax of the entry
// that was used. The argument class is a coarse check: RENAME is kArgsSome, and do_rename itself
// insists on exactly two names.
const CmdEntry cmd_tab[] = {
    {"CHDIR [dirpath]", kArgsAtMostOne, do_chdir},
    {"CD [dirpath]", kArgsAtMostOne, do_chdir},
    {"CLOSE", kArgsNone, do_close},
    {"CLS", kArgsNone, do_cls},
    {"CMDS", kArgsNone, do_cmds},
    {"DEL filename", kArgsSome, do_del},
    {"DIR [dirpath]", kArgsAtMostOne, do_dir},
    {"EXEC filename", kArgsOne, do_exec},
    {"EXIT", kArgsNone, do_exit},
    {"FSSTATE", kArgsNone, do_adfs_state},
    {"FX callno [p1 [p2]]", kArgsSome, do_fx},
    {"HELP [command]", kArgsAny, do_help},
    {"INFO [filename]", kArgsAny, do_info},
    {"LIB [libpath]", kArgsAtMostOne, do_lib},
    {"LOAD filename [startaddr]", kArgsSome, do_load},
    {"MD dirname", kArgsSome, do_mkdir},
    {"MKDIR dirname", kArgsSome, do_mkdir},
    {"REN srcfilename dstfilename", kArgsSome, do_rename},
    {"RENAME srcfilename dstfilename", kArgsSome, do_rename},
    {"RD dirpath", kArgsSome, do_rmdir},
    {"RMDIR dirpath", kArgsSome, do_rmdir},
    {"SAVE filename startaddr { endaddr | +length } [executeaddr [loadaddr]]", kArgsSome, do_save},
    {"SPOOL [filename]", kArgsAtMostOne, do_spool},
    {"STDIOON", kArgsNone, do_stdio_on},
    {"STDIOOFF", kArgsNone, do_stdio_off},
    {"VDU commandno [p1] .. [pN]", kArgsSome, do_vdu},
    {"| [comment]", kArgsAny, do_nothing},
    {"ADFS_NAMES", kArgsNone, do_adfs_names},
    {"DOS_NAMES", kArgsNone, do_dos_names},
    {"FS_ERRORS { ON | OFF }", kArgsAtMostOne, do_fs_errors},
    {"MODE <screen mode>", kArgsAtMostOne, do_mode},
    {"MONITOR [ALL | R2 | ARMINT] [ON | OFF]", kArgsAny, do_monitor},
};

// Counted here because commands.h declares the array without a size, so other files cannot work it
// out.
const size_t cmd_count = std::size(cmd_tab);

}  // namespace resident
