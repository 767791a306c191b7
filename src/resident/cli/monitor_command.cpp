// MONITOR: the monitoring switches, and the ON / OFF word that FS_ERRORS shares.
#include <cstring>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

struct MonitorEntry {
  const char* keyword;
  uint16_t Core::*flag;  // nullptr for ALL, which ends the table
  uint16_t bit;
};

// The bits combine into the mask in do_monitor. The bits of ALL cover those of the other rows, and
// its null flag keeps it from being written through.
const MonitorEntry monitor_tab[] = {
    {"R2", &Core::r2_monitor_debug_flag, 1},
    {"ARMINT", &Core::armint_debug_flag, 2},
    {"ALL", nullptr, 0xFF},
};

const char* on_off(uint16_t flag) {
  return flag ? "ON" : "OFF";
}

}  // namespace

int set_debug_flag(Zembrin& z, const char* word, int index, uint16_t& value) {
  if (std::strcmp(word, "ON") == 0) {
    value = 1;
    return 0;
  }
  if (std::strcmp(word, "OFF") == 0) {
    value = 0;
    return 0;
  }
  disp_help(z, index, 1);
  return kErrSyntax;
}

int do_monitor(Zembrin& z, char* first, char* rest, int index) {
  // Keywords and ON or OFF are compared exactly in upper case, so both parts of the line are
  // raised first.
  string_to_upper(first, first);
  string_to_upper(rest, rest);
  uint16_t mask = 0, value = 0;
  char word[kArgSize + 1];
  std::strcpy(word, first);
  // Each keyword found adds its bit and fetches the next word, and the first word that is no
  // keyword ends the loop. "R2 ARMINT ON" leaves mask 3 and word "ON". When the line runs out the
  // word is empty, which matches no keyword.
  for (bool matched = true; matched;) {
    matched = false;
    for (const MonitorEntry& e : monitor_tab) {
      if (std::strcmp(word, e.keyword) != 0) continue;
      mask = static_cast<uint16_t>(mask | e.bit);
      arg_extract(word, kArgSize, rest);
      matched = true;
      break;
    }
  }
  // With no keyword, as in "MONITOR ON", the switch applies to all the flags.
  if (mask == 0) mask = 0xFF;
  int r = set_debug_flag(z, word, index, value);
  // Flags change only after a valid ON or OFF; the state is printed below either way.
  if (r == 0) {
    for (const MonitorEntry& e : monitor_tab)
      if (e.flag != nullptr && (mask & e.bit) != 0) z.core.*e.flag = value;
  } else if (mask == 0xFF && word[0] == '\0') {
    r = 0;  // 'MONITOR' or 'MONITOR ALL' only shows the state
  }
  output_strings(z, "r2      debugging %s\n", on_off(z.core.r2_monitor_debug_flag));
  output_strings(z, "armint  debugging %s\n", on_off(z.core.armint_debug_flag));
  return r;
}

}  // namespace resident
