// The state dump of the FSSTATE command.
#include "resident/display/messages.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/heap_text.h"
#include "resident/zembrin.h"

namespace resident {

// Shows the state as stored and changes nothing. File pointers are not shown, only the offset that
// separates ADFS positions from DOS ones.
void debug_print_adfs_state(Zembrin& z) {
  const Filing& f = z.filing;
  output_string(z, "\nADFS Filing System State:\n\n");
  output_strings(z, "    Current drive = %d\n", f.cur_drive);
  output_strings(z, "    Current directory = %s\n", f.cur_dir.s);
  output_strings(z, "    Current library = %s\n", f.lib_list.s);
  output_strings(z, "    ADFS to DOS name conversion = %d\n", f.adfs_not_dos_names);
  output_string(z, "\nADFS open files:\n");
  // Handle 0 is reserved and marked in use without being a file, so the listing runs from 1 to 9.
  for (int h = 1; h < kAdfsFiles; ++h) {
    const AdfsFile& file = f.adfs_files[h];
    if (!file.in_use) continue;
    output_string(z, "\n");
    output_strings(z, "    File name: %s\n", heap_text(z, file.name).c_str());
    output_strings(z, "    ADFS handle: %d\n", h);
    output_strings(z, "    DOS handle: %d\n", file.dos_handle);
    output_strings(z, "    DOS open mode: %d\n", file.open_mode);
    output_strings(z, "    File extention nature: %d\n", file.nature);
    // The cast makes the argument fit %ld, as int32_t need not be a long.
    output_strings(z, "    ADFS file pointer offset: %ld\n", static_cast<long>(file.ptr_offset));
  }
  output_string(z, "\n");
}

}  // namespace resident
