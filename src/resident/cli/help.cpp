// HELP and CMDS: the table's syntax texts, as the user reads them.
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/zembrin.h"

namespace resident {

// Mode 1 adds the "SYNTAX:" prefix for error messages; HELP and CMDS pass 2 for the bare text. The
// index is not checked and must be below cmd_count.
int disp_help(Zembrin& z, int index, int mode) {
  output_strings(z, mode == 1 ? "SYNTAX: %s\n" : "%s\n", cmd_tab[index].syntax);
  return 0;
}

int do_help(Zembrin& z, char* first, char* rest, int) {
  if (*first == '\0') {
    output_string(z, "\n");
    version(z);
    output_string(z, "    CMDS\n");
    return 0;
  }
  bool shown = false;
  char word[kArgSize + 1];
  for (const char* w = first; w != nullptr;
       w = arg_extract(word, kArgSize, rest) ? word : nullptr) {
    // The search goes on after a match, so one word can list several entries. The version heading
    // is printed at the first match only, and a word that matches nothing prints nothing.
    for (size_t i = 0; i < cmd_count; ++i) {
      int abbreviated = 0;
      if (!cmd_match(w, cmd_tab[i].syntax, abbreviated)) continue;
      if (!shown) {
        output_string(z, "\n");
        version(z);
        shown = true;
      }
      disp_help(z, static_cast<int>(i), 2);
    }
  }
  if (shown) output_string(z, "\n");
  return 0;
}

int do_cmds(Zembrin& z, char*, char*, int) {
  for (size_t i = 0; i < cmd_count; ++i) disp_help(z, static_cast<int>(i), 2);
  return 0;
}

}  // namespace resident
