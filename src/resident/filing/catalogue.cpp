/*
 * Handles requests on named files and directories: a name is first made into a full DOS name by
 * convert_to_fullname, and that goes to the matching dosdir call. Success is 0, and other results
 * are error codes from here or from the layer below. The current drive and directory are kept in
 * z.filing; adfs_init takes them from DOS and overwrites what was there, so it comes before any
 * other call. A search also leaves its drive and directory in z.filing, because DOS returns bare
 * names and each full name has to be put together again.
 */
#include "resident/filing/catalogue.h"

#include "resident/filing/dosdir.h"
#include "resident/filing/names.h"
#include "resident/filing/open_files.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kAttsGetName = -135, kAttsSetName = -136;
constexpr int kBadDrive = -137;
constexpr int kCdirName = -180, kCdirNotDir = -181;
constexpr int kMkdirName = -185, kRmdirName = -186;
constexpr int kRenameName = -231;

constexpr uint8_t kDosReadOnly = 0x01;
constexpr uint8_t kDosDirectory = 0x10;

// Drives count from 0 here, so 2 gives "C:".
std::string drive_prefix(int drive) {
  return {static_cast<char>('A' + drive), ':'};
}

// The attributes of an object named by its full DOS name.
int full_name_atts(Zembrin& z, std::string_view full, AdfsAtts& atts) {
  // A drive's root, such as "C:\", has no directory entry that DOS could be asked about, so it
  // gets a fixed answer without a DOS call. adfs_set_cdir relies on this to make a root current.
  if (full.size() == 3 && full.back() == '\\') {
    atts = {true, true, false, true};
    return 0;
  }
  uint8_t dos = 0;
  if (const int rc = dosdir_get_atts(z, full, dos); rc != 0) return rc;
  atts.readable = true;
  atts.writable = (dos & kDosReadOnly) == 0;
  atts.locked = !atts.writable;
  atts.directory = (dos & kDosDirectory) != 0;
  return 0;
}

}  // namespace

int adfs_init(Zembrin& z) {
  Filing& f = z.filing;
  // The drive comes back as 0 for A, but dosdir_get_cwd takes 1 for A and 0 for DOS's own current
  // drive, hence the + 1. The path has no outer separators, so "ARM\LIB" is stored as "\ARM\LIB\".
  // An empty path is the root and must become a single "\", which also serves when DOS gives no
  // path.
  dosdir_get_drive(z, f.cur_drive);
  std::string path;
  if (dosdir_get_cwd(z, f.cur_drive + 1, path) != 0 || path.empty())
    f.cur_dir.set("\\");
  else
    f.cur_dir.set("\\" + path + "\\");
  f.lib_list.set(kDefaultLibrary);
  f.adfs_not_dos_names = 0;
  adfs_files_init(z);
  f.lib = LibSearch{};
  f.search = DosSearch{};
  f.adfs_no_atts = AdfsAtts{};
  f.default_load = f.default_exec = 0x8000;
  return 0;
}

void adfs_get_cdr(const Zembrin& z, uint16_t& drive) {
  drive = z.filing.cur_drive;
}

int adfs_set_cdr(Zembrin& z, uint16_t drive) {
  // 25 is Z. Only the range is checked; DOS is not asked about the drive.
  if (drive > 25) return kBadDrive;
  z.filing.cur_drive = drive;
  return 0;
}

void adfs_get_cdir(const Zembrin& z, std::string& dir) {
  dir = z.filing.cur_dir.view();
}

int adfs_set_cdir(Zembrin& z, std::string_view name) {
  std::string full, dir, leaf;
  int drive = 0;
  if (convert_to_fullname(z, name, full) != 0) return kCdirName;
  disect_rname(full, drive, dir, leaf);
  // Text after the last separator counts as a leaf, so a directory given without its closing
  // separator is refused.
  if (!leaf.empty()) return kCdirName;
  const uint16_t kept = z.filing.cur_drive;
  if (drive != kept) {
    if (const int rc = adfs_set_cdr(z, static_cast<uint16_t>(drive)); rc != 0) return rc;
  }
  // Asked of DOS by the full name itself: converting it again would translate it a second
  // time in ADFS-names mode.
  const std::string target =
      drive_prefix(drive) + (dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir);
  // With drive 2, "\ARM\" has become "C:\ARM", while the root "\" keeps its separator and gives
  // the "C:\" that full_name_atts knows by its length.
  AdfsAtts atts;
  if (full_name_atts(z, target, atts) != 0 || !atts.directory) {
    // The drive was switched before the directory was checked. It has to go back on failure, or
    // cur_drive would be paired with a directory that belongs to another drive.
    z.filing.cur_drive = kept;
    return kCdirNotDir;
  }
  z.filing.cur_dir.set(dir);
  return 0;
}

int adfs_get_atts(Zembrin& z, std::string_view name, AdfsAtts& atts) {
  std::string full;
  if (convert_to_fullname(z, name, full) != 0) return kAttsGetName;
  return full_name_atts(z, full, atts);
}

int adfs_set_atts(Zembrin& z, std::string_view name, const AdfsAtts& atts) {
  std::string full;
  if (convert_to_fullname(z, name, full) != 0) return kAttsSetName;
  uint8_t dos = 0;
  atts_to_dos_mask(atts, dos);
  return dosdir_set_atts(z, full, dos);
}

// Only writable and directory count; readable and locked are ignored. A directory that is not
// writable gives 0x11.
void atts_to_dos_mask(const AdfsAtts& atts, uint8_t& mask) {
  mask = static_cast<uint8_t>((atts.writable ? 0 : kDosReadOnly) |
                              (atts.directory ? kDosDirectory : 0));
}

int adfs_mkdir(Zembrin& z, std::string_view name) {
  std::string full;
  if (convert_to_fullname(z, name, full) != 0) return kMkdirName;
  return dosdir_mkdir(z, full);
}

int adfs_rmdir(Zembrin& z, std::string_view name) {
  std::string full;
  if (convert_to_fullname(z, name, full) != 0) return kRmdirName;
  return dosdir_rmdir(z, full);
}

int adfs_rename(Zembrin& z, std::string_view old_name, std::string_view new_name) {
  std::string old_full, new_full;
  if (convert_to_fullname(z, old_name, old_full) != 0 ||
      convert_to_fullname(z, new_name, new_full) != 0)
    return kRenameName;
  return dosdir_rename(z, old_full, new_full);
}

int adfs_flush(Zembrin& z) {
  dosdir_disk_reset(z);
  return 0;
}

int adfs_find(Zembrin& z, std::string_view pattern, const AdfsAtts& atts, std::string& full) {
  uint8_t mask = 0;
  atts_to_dos_mask(atts, mask);
  std::string pattern_full, dir, leaf, found;
  if (const int rc = convert_to_fullname(z, pattern, pattern_full); rc != 0) return rc;
  int drive = 0;
  disect_rname(pattern_full, drive, dir, leaf);
  // Once DOS has been asked, even a failed search stays open until adfs_find_end. A pattern that
  // fails to convert returns earlier and opens nothing.
  if (const int rc = dosdir_find_first(z, pattern_full, mask, found); rc != 0) return rc;
  // Stored only after success, so that a call refused because another search is running leaves
  // that search's drive and directory alone for adfs_find_next.
  z.filing.search.drive = static_cast<uint16_t>(drive);
  z.filing.search.dir.set(dir);
  full = drive_prefix(drive) + dir + found;
  return 0;
}

int adfs_find_next(Zembrin& z, std::string& full) {
  std::string found;
  if (const int rc = dosdir_find_next(z, found); rc != 0) return rc;
  const DosSearch& s = z.filing.search;
  full = drive_prefix(s.drive) + std::string(s.dir.view()) + found;
  return 0;
}

int adfs_find_end(Zembrin& z) {
  return dosdir_find_end(z);
}

}  // namespace resident
