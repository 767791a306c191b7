// INFO: one line per file with its attributes, length, and its type and date or its load and
// execution addresses.
#include <string>

#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/names.h"
#include "resident/filing/open_files.h"
#include "resident/filing/timeset/timeset.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr AdfsAtts kAnything{true, true, true, true};

struct FileType {
  uint32_t type;
  const char* text;
};

const FileType file_type_tab[] = {
    {0xFFF, "<TEXT>"},     {0xFFE, "<EXEC>"},  {0xFFD, "<DATA>"},
    {0xFFC, "<REL CODE>"}, {0xFFB, "<BASIC>"}, {0xFFA, "<REL MOD>"},
    {0xFF9, "<SPRITE>"},   {0xFF8, "<RUN>"},   {0xFF7, "<FONT>"},
};

// A type exists only when the top twelve bits of the load address are all set; it then sits in
// bits 8 to 19. Load FFFFFB42h gives FFBh and so "<BASIC>". An untyped file and a type missing
// from the table both give nullptr, which makes info_entry print the raw addresses instead.
const char* type_text(uint32_t load) {
  if ((load & 0xFFF00000) != 0xFFF00000) return nullptr;
  const uint32_t type = (load >> 8) & 0xFFF;
  for (const FileType& t : file_type_tab)
    if (t.type == type) return t.text;
  return nullptr;
}

// What the file's header and length say, or the reason it cannot be shown.
const char* read_file_details(Zembrin& z, const std::string& name, uint32_t& load, uint32_t& exec,
                              uint32_t& length) {
  uint16_t h = 0;
  if (adfs_open(z, name, kModeRead, h) != 0) return "CANNOT OPENIN\n";
  const char* problem = nullptr;
  if (adfs_get_load_exec(z, h, load, exec) != 0)
    problem = "BAD HEADER\n";
  else if (adfs_len(z, h, length) != 0)
    problem = "CANNOT ACCESS\n";
  // Reached after a bad header or length as well as after success, so the handle opened above is
  // closed on each path past the open.
  adfs_close(z, h);
  return problem;
}

void show_stamp(Zembrin& z, const char* text, uint32_t load, uint32_t exec) {
  output_strings(z, "%-10s ", text);
  DateRec date;
  TimeRec time;
  // The time stamp is 40 bits wide: the low byte of load is its top byte and exec the rest, so
  // load FFFFFB42h with exec 10000000h gives 4210000000h. The widening must come before the shift,
  // as shifting a 32-bit value by 32 is undefined.
  map_time_adfs_dos((uint64_t{load & 0xFF} << 32) | exec, date, time);
  output_strings(z, "%2d-%02d-%02d ", date.day, date.month, date.year);
  output_strings(z, "%02d:%02d:%02d.%02d\n", time.hour, time.minute, time.second, time.centisecond);
}

// Called by wild_apply for each match. It returns 0 even when a file cannot be read: the reason
// ends that file's line, and the result of the whole command is unaffected.
int info_entry(Zembrin& z, const std::string& name, int n) {
  int drive = 0;
  std::string dir, leaf;
  disect_rname(name, drive, dir, leaf);
  // wild_apply restarts n at 1 for each pattern, so the heading appears once per pattern and names
  // the directory of its first match.
  if (n == 1) {
    tidy_dir_name(dir);
    output_strings(z, "DIR: %c:%s\n\n", 'A' + drive, dir.c_str());
  }
  output_strings(z, "%2d %-12s ", n, leaf.c_str());
  AdfsAtts atts;
  if (adfs_get_atts(z, name, atts) != 0) {
    output_string(z, "CANNOT ACCESS\n");
    return 0;
  }
  std::string letters;
  if (atts.readable) letters += 'R';
  if (atts.writable) letters += 'W';
  if (atts.locked) letters += 'L';
  if (atts.directory) letters += 'D';
  // A directory's line ends here, before anything tries to open it for a header or a length.
  if (atts.directory) {
    output_strings(z, "%s\n", letters.c_str());
    return 0;
  }
  output_strings(z, "%-4s ", letters.c_str());
  uint32_t load = 0, exec = 0, length = 0;
  if (const char* problem = read_file_details(z, name, load, exec, length)) {
    output_string(z, problem);
    return 0;
  }
  print_hex8(z, length);
  output_string(z, " ");
  // This pair has none of the top bits that type_text asks for, so it needs its own test to be
  // shown as a command file.
  if (load == 0 && exec == 0xFFFFFFFF) {
    output_string(z, "<EXEC>\n");
  } else if (const char* text = type_text(load)) {
    show_stamp(z, text, load, exec);
  } else {
    print_hex8(z, load);
    output_string(z, " ");
    print_hex8(z, exec);
    output_string(z, "\n");
  }
  return 0;
}

}  // namespace

void print_hex8(Zembrin& z, uint32_t value) {
  output_strings(z, "%08x", static_cast<unsigned>(value));
}

int do_info(Zembrin& z, char* first, char* rest, int) {
  // The default depends on the naming style in force, because the separator before an extension
  // differs. The string also gives do_wild_list the writable buffer its char pointer parameter
  // demands.
  std::string pattern = *first != '\0' ? first : adfs_names(z) ? "*#*" : "*.*";
  return do_wild_list(z, pattern.data(), rest, kAnything, info_entry, "INFO");
}

}  // namespace resident
