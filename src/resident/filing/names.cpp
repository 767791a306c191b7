/*
 * Turns a name given by the coprocessor into a full DOS name with drive, root and 8.3 parts. When
 * ADFS names are on, the characters are translated first; the result is then split and checked,
 * joined to the given drive and directory, and freed of its "." and ".." levels. Wildcards pass in
 * the leaf alone, so the result can also serve as a search pattern. The name mode lives in the
 * filing state, and DosNamesWhile switches it off for a scope. Functions that build a name hand it
 * over only on success.
 */
#include "resident/filing/names.h"

#include <cctype>
#include <vector>

#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kFromTranslate = -295;
constexpr int kFromResolve = -296;
constexpr int kDotDotAtTop = -289;
constexpr int kRefusedName = -290;
constexpr int kBadDrive = -297;

// '*' and '?' are included so that patterns pass the character check; callers learn of them
// through `wild`. The dot, backslash and colon are left out because they divide names.
constexpr std::string_view kPunctuation = "!#$%&'()*-?@^_{}~";

bool is_sep(char c) {
  return c == '\\' || c == ':';
}

bool has_wild(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// The levels of a directory part, without the root's leading separator and the final one.
std::vector<std::string_view> split_levels(std::string_view dir) {
  std::vector<std::string_view> levels;
  if (!dir.empty() && dir.front() == '\\') dir.remove_prefix(1);
  // A final separator adds no level: "\ARM\SUB\" gives "ARM" and "SUB". A doubled one gives an
  // empty level. The views point into the caller's text, which must outlive them.
  while (!dir.empty()) {
    const size_t at = dir.find('\\');
    levels.push_back(dir.substr(0, at));
    if (at == std::string_view::npos) break;
    dir.remove_prefix(at + 1);
  }
  return levels;
}

}  // namespace

bool dos_name_char_ok(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return false;
  return std::isalnum(u) || kPunctuation.find(c) != std::string_view::npos;
}

int check_name_component(std::string_view comp, std::string& base, std::string& ext, int& wild) {
  wild = 0;
  // Twelve is 8 for the base, 1 for the dot and 3 for the extension.
  if (comp.empty() || comp.size() > 12) return 1;
  // Split at the first dot, so a second one falls into the extension and is refused there as a bad
  // character.
  const size_t dot = comp.find('.');
  const std::string_view b = comp.substr(0, dot);
  const std::string_view e = dot == std::string_view::npos ? "" : comp.substr(dot + 1);
  // A base of 1 to 8 characters: ".AXE" is no DOS name.
  if (b.empty() || b.size() > 8 || e.size() > 3) return 1;
  for (char c : b)
    if (!dos_name_char_ok(c)) return 1;
  for (char c : e)
    if (!dos_name_char_ok(c)) return 1;
  base = b;
  ext = e;
  wild = has_wild(comp) ? 1 : 0;
  return 0;
}

// Splits without checking anything: "C:\ARM\DEMO.AXE" gives drive 2, "\ARM\" and "DEMO.AXE".
void disect_rname(std::string_view name, int& drive, std::string& dir, std::string& leaf) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i)
    if (is_sep(name[i])) last = i;
  leaf = last == std::string_view::npos ? name : name.substr(last + 1);
  size_t start = 0;
  drive = -1;
  if (name.size() >= 2 && name[1] == ':') {
    drive = std::toupper(static_cast<unsigned char>(name[0])) - 'A';
    start = 2;
  }
  // In "C:DEMO" the last separator is the drive's own colon, in front of `start`, so the directory
  // is empty.
  dir = last == std::string_view::npos || last < start ? std::string_view{}
                                                       : name.substr(start, last + 1 - start);
}

int disect_rname_validate(std::string_view name, int& drive, std::string& dir, std::string& leaf,
                          int& wild) {
  wild = 0;
  if (name.empty() || name.size() > kMaxName) return 1;
  disect_rname(name, drive, dir, leaf);
  std::string base, ext;
  int leaf_wild = 0;
  if (leaf.size() > 12) return 1;
  if (!leaf.empty() && leaf != "." && leaf != ".." &&
      check_name_component(leaf, base, ext, leaf_wild) != 0)
    return 1;
  // Judged by the character itself: '@' would otherwise pass as "no drive".
  if (name.size() >= 2 && name[1] == ':' && !std::isalpha(static_cast<unsigned char>(name[0])))
    return 1;
  // A single character that is not a backslash can only be a stray colon, as in ":X".
  if (dir.size() == 1 && dir[0] != '\\') return 1;
  for (std::string_view level : split_levels(dir)) {
    if (level == "." || level == "..") continue;
    int level_wild = 0;
    if (check_name_component(level, base, ext, level_wild) != 0 || level_wild) return 1;
  }
  wild = leaf_wild;
  return 0;
}

// For example ":0.$.ARM.DEMO#AXE" first becomes ":0\$\ARM\DEMO.AXE"; the drive number with its
// separator turns into "A:", and dropping the '$' leaves "A:\ARM\DEMO.AXE".
int translate_adfs_name(std::string_view name, std::string& out) {
  if (name.size() > kMaxName) return kFromTranslate;
  std::string t;
  for (char c : name) {
    switch (c) {
      case '.':
        t += '\\';
        break;
      case '#':
        t += '.';
        break;
      case '@':
        t += '.';
        break;
      case '^':
        t += "..";
        break;
      default:
        t += c;
    }
  }
  size_t root = 0;
  if (!t.empty() && t[0] == ':') {
    size_t digits = 0;
    while (1 + digits < t.size() && std::isdigit(static_cast<unsigned char>(t[1 + digits])))
      ++digits;
    if (digits == 0 || digits > 2) return kBadDrive;
    const int drive = digits == 1 ? t[1] - '0' : 10 * (t[1] - '0') + (t[2] - '0');
    // The separator after the number goes with it; ":0" alone names the drive's root.
    size_t end = 1 + digits;
    if (end < t.size() && t[end] == '\\') ++end;
    t = std::string{static_cast<char>('A' + drive), ':'} + t.substr(end);
    root = 2;
  }
  if (root < t.size() && t[root] == '$') {
    t.erase(root, 1);
    // A '$' with nothing behind it would leave no path, so the root's backslash is put in.
    if (root == t.size()) t += '\\';
  }
  // Checked again because '^' grows into two characters, so a name that fitted may not fit now.
  if (t.size() > kMaxName) return kFromTranslate;
  out = t;
  return 0;
}

// From drive 2 and "\ARM\", the name "..\DEMO.AXE" gives the path "\ARM\..\"; the ".." takes "ARM"
// away and the result is "C:\DEMO.AXE".
int make_full_dos_name(int drive, std::string_view dir, std::string_view name, std::string& full) {
  int given = -1, wild = 0;
  std::string part, leaf;
  if (disect_rname_validate(name, given, part, leaf, wild) != 0) return kRefusedName;
  const bool has_drive = name.size() >= 2 && name[1] == ':';
  if (has_drive) drive = given;
  // A name with a drive but no root starts from that drive's root, not from `dir`. Otherwise `dir`
  // must end in a separator, or its last level would run into the first one of the name.
  std::string path;
  if (!part.empty() && part[0] == '\\')
    path = part;
  else if (has_drive)
    path = "\\" + part;
  else
    path = std::string(dir) + part;
  if (path.empty() || path.back() != '\\') path += '\\';

  // These are views into `path`, which must not change until the result is built.
  std::vector<std::string_view> kept;
  for (std::string_view level : split_levels(path)) {
    if (level.empty() || level == ".") continue;
    if (level == "..") {
      if (kept.empty()) return kDotDotAtTop;
      kept.pop_back();
      continue;
    }
    kept.push_back(level);
  }
  if (leaf == "..") {
    if (kept.empty()) return kDotDotAtTop;
    kept.pop_back();
  }
  std::string result = "\\";
  for (std::string_view level : kept) {
    result += level;
    result += '\\';
  }
  if (leaf == "." || leaf == "..") {
    // A leaf of "." or ".." names a directory, so the final separator goes, except that the root
    // keeps its only one.
    if (result.size() > 1) result.pop_back();
  } else {
    result += leaf;
  }
  result.insert(0, std::string{static_cast<char>('A' + drive), ':'});
  if (result.size() > kMaxName) return kRefusedName;
  full = result;
  return 0;
}

int convert_to_fullname_from(Zembrin& z, std::string_view name, int drive, std::string_view dir,
                             std::string& full) {
  std::string dos_name(name);
  if (z.filing.adfs_not_dos_names != 0 && translate_adfs_name(name, dos_name) != 0)
    return kFromTranslate;
  if (make_full_dos_name(drive, dir, dos_name, full) != 0) return kFromResolve;
  return 0;
}

int convert_to_fullname(Zembrin& z, std::string_view name, std::string& full) {
  return convert_to_fullname_from(z, name, z.filing.cur_drive, z.filing.cur_dir.view(), full);
}

bool adfs_names(const Zembrin& z) {
  return z.filing.adfs_not_dos_names != 0;
}

void set_adfs_names(Zembrin& z, bool on) {
  z.filing.adfs_not_dos_names = on ? 1 : 0;
}

// The old mode is remembered rather than assumed, so nested objects each restore what they found.
DosNamesWhile::DosNamesWhile(Zembrin& z) : z_(z), names_(z.filing.adfs_not_dos_names) {
  z.filing.adfs_not_dos_names = 0;
}

DosNamesWhile::~DosNamesWhile() {
  z_.filing.adfs_not_dos_names = names_;
}

}  // namespace resident
