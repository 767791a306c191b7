// DEL, DIR, INFO and RMDIR act on every file that each of their patterns matches.
#include <string>

#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/names.h"
#include "resident/zembrin.h"

namespace resident {

int do_wild_list(Zembrin& z, char* first, char* rest, const AdfsAtts& atts, WildAction action,
                 const char* command) {
  int result = 0;
  char word[kArgSize + 1];
  const char* pattern = first;
  for (;;) {
    if (const int rc = wild_apply(z, pattern, atts, action, command); rc != 0) result = rc;
    if (!arg_extract(word, kArgSize, rest)) break;
    output_string(z, "\n");
    pattern = word;
  }
  return result;
}

int wild_apply(Zembrin& z, const char* pattern, const AdfsAtts& atts, WildAction action,
               const char* command) {
  std::string name;
  if (const int rc = adfs_find(z, pattern, atts, name); rc != 0) {
    adfs_find_end(z);
    output_error_strings(z, "%s: Cannot find '%s'.\n", command, pattern);
    return rc;
  }
  int result = 0;
  int n = 1;
  do {
    // The found name is a full DOS name, whatever names the user writes.
    const DosNamesWhile found(z);
    if (const int rc = action(z, name, n++); rc != 0) result = rc;
  } while (adfs_find_next(z, name) == 0);
  adfs_find_end(z);
  return result;
}

}  // namespace resident
