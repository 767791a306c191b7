// The command table and what its commands share: matching, argument words, help, and the
// small helpers of the filing and system commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resident/filing/filing_state.h"

namespace resident {

struct Zembrin;

// Argument words and command names: 128 characters and a terminator.
constexpr size_t kArgSize = 128;

// Every handler gets (first argument, rest of the line, table index); both texts are the
// interpreter's own copies and may be changed.
using CmdFn = int (*)(Zembrin& z, char* first, char* rest, int index);

// What a command accepts before its handler is called.
enum : uint16_t {
  kArgsNone = 0,
  kArgsAny = 1,
  kArgsAtMostOne = 2,
  kArgsSome = 3,
  kArgsOne = 4,
};

struct CmdEntry {
  const char* syntax;  // the first word is the command's name
  uint16_t args;
  CmdFn fn;
};

extern const CmdEntry cmd_tab[];
extern const size_t cmd_count;

// 0 when the line was a built-in command (its result, or the lookup's error, in result);
// -406 when no entry names it.
int cli_builtin(Zembrin& z, const char* line, int& result);
// 1 when the line's first word names the entry (abbreviated set for "NAME."), else 0.
int cmd_match(const char* line, const char* syntax, int& abbreviated);
// The next space-separated word, at most max characters, into dest (max + 1 bytes); the
// position moves past it and the spaces after it. 1, or 0 when there is none.
int arg_extract(char* dest, size_t max, char*& position);
int disp_help(Zembrin& z, int index, int mode);
void string_to_upper(const char* source, char* destination);
bool rest_empty(const char* rest);

// "ON" 1, "OFF" 0 (the word in capitals): 0; anything else shows the syntax: -401.
int set_debug_flag(Zembrin& z, const char* word, int index, uint16_t& value);
// Capitals, without a final backslash unless the path is a single character.
void tidy_dir_name(std::string& path);
void print_hex8(Zembrin& z, uint32_t value);

// An action on one found file: (full DOS name, sequence number from 1).
using WildAction = int (*)(Zembrin& z, const std::string& name, int n);
int do_wild_list(Zembrin& z, char* first, char* rest, const AdfsAtts& atts, WildAction action,
                 const char* command);
int wild_apply(Zembrin& z, const char* pattern, const AdfsAtts& atts, WildAction action,
               const char* command);

int do_chdir(Zembrin& z, char* first, char* rest, int index);
int do_close(Zembrin& z, char* first, char* rest, int index);
int do_cls(Zembrin& z, char* first, char* rest, int index);
int do_cmds(Zembrin& z, char* first, char* rest, int index);
int do_del(Zembrin& z, char* first, char* rest, int index);
int do_dir(Zembrin& z, char* first, char* rest, int index);
int do_exec(Zembrin& z, char* first, char* rest, int index);
int do_exit(Zembrin& z, char* first, char* rest, int index);
int do_adfs_state(Zembrin& z, char* first, char* rest, int index);
int do_fx(Zembrin& z, char* first, char* rest, int index);
int do_help(Zembrin& z, char* first, char* rest, int index);
int do_info(Zembrin& z, char* first, char* rest, int index);
int do_lib(Zembrin& z, char* first, char* rest, int index);
int do_load(Zembrin& z, char* first, char* rest, int index);
int do_mkdir(Zembrin& z, char* first, char* rest, int index);
int do_rename(Zembrin& z, char* first, char* rest, int index);
int do_rmdir(Zembrin& z, char* first, char* rest, int index);
int do_save(Zembrin& z, char* first, char* rest, int index);
int do_spool(Zembrin& z, char* first, char* rest, int index);
int do_stdio_on(Zembrin& z, char* first, char* rest, int index);
int do_stdio_off(Zembrin& z, char* first, char* rest, int index);
int do_vdu(Zembrin& z, char* first, char* rest, int index);
int do_nothing(Zembrin& z, char* first, char* rest, int index);
int do_adfs_names(Zembrin& z, char* first, char* rest, int index);
int do_dos_names(Zembrin& z, char* first, char* rest, int index);
int do_fs_errors(Zembrin& z, char* first, char* rest, int index);
int do_mode(Zembrin& z, char* first, char* rest, int index);
int do_monitor(Zembrin& z, char* first, char* rest, int index);

}  // namespace resident
