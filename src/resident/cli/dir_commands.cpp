// The directory commands: CHDIR (CD), DIR, MKDIR (MD) and RMDIR (RD).
#include <cctype>
#include <string>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/names.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr AdfsAtts kDirectoryOnly{false, false, false, true};

// Called once for each name found; the first call (n == 1) also prints the heading, taking the
// directory from that name.
int dir_entry(Zembrin& z, const std::string& name, int n) {
  int drive = 0;
  std::string dir, leaf;
  disect_rname(name, drive, dir, leaf);
  if (n == 1) {
    tidy_dir_name(dir);
    output_strings(z, "Directory of  %c:%s\n\n", 'A' + drive, dir.c_str());
  }
  // Five names to a line, each in a column of 16.
  const bool last_column = (n - 1) % 5 == 4;
  output_strings(z, last_column ? "%-12s\n" : "%-12s    ", leaf.c_str());
  // Tells do_dir whether a newline is still owed: the fifth name ends its own line and leaves 0,
  // the sixth opens a new one and leaves 1.
  z.cli.dir_line_open = last_column ? 0 : 1;
  return 0;
}

int rmdir_entry(Zembrin& z, const std::string& name, int) {
  const int rc = adfs_rmdir(z, name);
  if (rc != 0) output_error_strings(z, "RMDIR: Unable to remove directory '%s'.\n", name.c_str());
  return rc;
}

// The DIR argument as a search pattern, or -402 after its message.
int dir_pattern(Zembrin& z, const std::string& name, std::string& pattern) {
  if (name.empty()) {
    pattern = "*.*";
    return 0;
  }
  int drive = 0, wild = 0;
  std::string dir, leaf;
  // A path that splits into a directory without a leaf is refused, unless that directory is the
  // root.
  if (disect_rname_validate(name, drive, dir, leaf, wild) != 0 ||
      (!dir.empty() && leaf.empty() && dir != "\\")) {
    output_error_string(z, "DIR: Bad name.\n");
    return kErrBadName;
  }
  // Cases in order: a bare drive "C:" gives "C:\*.*", the root "\" gives "\*.*", an existing
  // directory "SUB" gives "SUB\*.*", and anything else, such as "*.TXT", is used as typed.
  AdfsAtts atts;
  if (dir.empty() && leaf.empty())
    pattern = drive < 0 ? "*.*" : name + "\\*.*";
  else if (leaf.empty())
    pattern = name + "*.*";
  else if (adfs_get_atts(z, name, atts) == 0 && atts.directory)
    pattern = name + "\\*.*";
  else
    pattern = name;
  return 0;
}

}  // namespace

// The cast to unsigned char matters because toupper is undefined for negative char values. The
// size test keeps a lone "\" intact, while "\SUB\" becomes "\SUB".
void tidy_dir_name(std::string& path) {
  for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (path.size() > 1 && path.back() == '\\') path.pop_back();
}

int do_chdir(Zembrin& z, char* first, char*, int) {
  if (*first == '\0') {
    uint16_t drive = 0;
    std::string dir;
    adfs_get_cdr(z, drive);
    adfs_get_cdir(z, dir);
    std::string where = std::string{static_cast<char>('A' + drive), ':'} + dir;
    tidy_dir_name(where);
    output_strings(z, "CHDIR: Current directory '%s'.\n", where.c_str());
    return 0;
  }
  const char separator = adfs_names(z) ? '.' : '\\';
  std::string copy = first;
  // The name is not empty here, since the empty case has returned, so back() is valid. "SUB"
  // becomes "SUB\" with DOS names or "SUB." with ADFS names.
  if (copy.back() != separator) copy += separator;
  const int rc = adfs_set_cdir(z, copy);
  if (rc != 0) {
    tidy_dir_name(copy);
    output_error_strings(z, "CHDIR: Could not change to directory '%s'.\n", copy.c_str());
  }
  return rc;
}

int do_dir(Zembrin& z, char* first, char* rest, int) {
  std::string name = first;
  if (adfs_names(z) && !name.empty() && convert_to_fullname(z, first, name) != 0) {
    output_error_string(z, "DIR: Bad ADFS name.\n");
    return kErrBadName;
  }
  // Must come after the conversion above, which depends on the user's own naming mode; it lives
  // until the function returns and so spans the whole listing.
  const DosNamesWhile converted(z);
  std::string pattern;
  int rc = dir_pattern(z, name, pattern);
  if (rc == 0) {
    // Starts as open so that a listing with no names still ends in a newline; after exactly five
    // names dir_entry has reset it and no extra newline is printed.
    z.cli.dir_line_open = 1;
    rc = do_wild_list(z, pattern.data(), rest, kDirectoryOnly, dir_entry, "DIR");
    if (z.cli.dir_line_open) output_string(z, "\n");
  }
  return rc;
}

// A failure does not stop the loop: the remaining words are still tried, and the code of the last
// failure is returned.
int do_mkdir(Zembrin& z, char* first, char* rest, int) {
  int result = 0;
  char word[kArgSize + 1];
  for (const char* w = first; w != nullptr;
       w = arg_extract(word, kArgSize, rest) ? word : nullptr) {
    if (const int rc = adfs_mkdir(z, w); rc != 0) {
      output_error_strings(z, "MKDIR: cannot make directory '%s'.\n", w);
      result = rc;
    }
  }
  return result;
}

int do_rmdir(Zembrin& z, char* first, char* rest, int) {
  return do_wild_list(z, first, rest, kDirectoryOnly, rmdir_entry, "RMDIR");
}

}  // namespace resident
