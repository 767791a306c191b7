// The library list and the search along it for a command file.
#include "resident/display/messages.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/dosdir.h"
#include "resident/filing/heap_text.h"
#include "resident/filing/names.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kLibTooLong = -222, kLibBad = -223;
constexpr int kEntryEnd = -251, kEntryBad = -252;
constexpr int kStartBusy = -216, kStartHeap = -219;
constexpr int kNextIdle = -217, kNextEndAfterLast = -210, kNextListEnd = -213, kNextBadEntry = -211,
              kNextName = -209, kNextEndAfterMiss = -212;
constexpr int kEndIdle = -218, kEndSearch = -214;

constexpr int kSearchActive = -356;

// The library list always begins with the current directory.
constexpr std::string_view kCurrentFirst = ".\\;";

}  // namespace

// Takes the entry at `pos` and moves `pos` behind its semicolon. With ".\;C:\ARM\" the first call
// takes ".\" and leaves 3, the second takes "C:\ARM\" and leaves the list's length, and the third
// finds an empty entry and reports the end. An empty entry in the middle ends the list as well.
int lib_next_entry(const Zembrin& z, std::string_view list, uint16_t& pos, int& drive,
                   std::string& dir) {
  // substr throws when it starts beyond the end, so the position is held to the length.
  if (pos > list.size()) pos = static_cast<uint16_t>(list.size());
  const size_t semi = list.find(';', pos);
  const std::string_view entry =
      list.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
  pos = static_cast<uint16_t>(semi == std::string_view::npos ? list.size() : semi + 1);
  if (entry.empty()) return kEntryEnd;
  std::string full, leaf;
  int wild = 0;
  // An entry must name a directory, so it needs its final separator: "C:\ARM" splits into the leaf
  // "ARM" and is refused. Relative entries are resolved here against the directory current at this
  // moment.
  if (make_full_dos_name(z.filing.cur_drive, z.filing.cur_dir.view(), entry, full) != 0 ||
      disect_rname_validate(full, drive, dir, leaf, wild) != 0 || wild || !leaf.empty())
    return kEntryBad;
  return 0;
}

// Walks the list with the same function as the search, so a list accepted here is split in the
// same way later.
bool lib_list_ok(const Zembrin& z, std::string_view list) {
  if (list.size() >= 128) return false;
  uint16_t pos = 0;
  int drive = 0;
  std::string dir;
  for (;;) {
    const int rc = lib_next_entry(z, list, pos, drive, dir);
    if (rc == kEntryEnd) return true;
    if (rc != 0) return false;
  }
}

int adfs_set_lib(Zembrin& z, std::string_view list) {
  // At most 123 characters are taken; with the three put in front that makes 126, which PathText
  // holds without cutting.
  if (list.size() >= 124) return kLibTooLong;
  const std::string full = std::string(kCurrentFirst) + std::string(list);
  if (!lib_list_ok(z, full)) return kLibBad;
  z.filing.lib_list.set(full);
  return 0;
}

void adfs_get_lib(const Zembrin& z, std::string& list) {
  list = z.filing.lib_list.view();
}

int adfs_find_lib_start(Zembrin& z, std::string_view name, const AdfsAtts& atts) {
  LibSearch& s = z.filing.lib;
  if (s.in_progress) {
    output_error_string(z, "find_lib_start:    Already in progress.\n");
    return kStartBusy;
  }
  // The search works on its own copies, so setting another library meanwhile cannot shift the text
  // under `pos`. If the second copy fails the first is freed; a name over 127 characters gets the
  // same answer as a full heap.
  if (name.size() > kMaxName || !heap_text_copy(z, z.filing.lib_list.view(), s.list) ||
      !heap_text_copy(z, name, s.name)) {
    heap_text_free(z, s.list);
    output_error_string(z, "find_lib_start:    Out of memory.\n");
    return kStartHeap;
  }
  s.atts = atts;
  s.pos = 0;
  s.dos_active = false;
  s.in_progress = true;
  return 0;
}

// Gives one match per call: first the rest of the DOS search that is running, then the following
// entries. Reaching the end of the list does not close the search, so adfs_find_lib_end must still
// be called to free the copies.
int adfs_find_lib_next(Zembrin& z, std::string& full) {
  LibSearch& s = z.filing.lib;
  if (!s.in_progress) {
    output_error_string(z, "adfs_find_lib_next:    Not in progress.\n");
    return kNextIdle;
  }
  std::string found;
  if (s.dos_active) {
    if (dosdir_find_next(z, found) == 0) {
      full = std::string{static_cast<char>('A' + s.drive), ':'} + std::string(s.dir.view()) + found;
      return 0;
    }
    // Cleared before the DOS search is ended, so that adfs_find_lib_end does not end it a second
    // time.
    s.dos_active = false;
    if (dosdir_find_end(z) != 0) return kNextEndAfterLast;
  }
  const std::string list = heap_text(z, s.list);
  const std::string name = heap_text(z, s.name);
  uint8_t mask = 0;
  atts_to_dos_mask(s.atts, mask);
  for (;;) {
    int drive = 0;
    std::string dir, pattern, leaf;
    const int rc = lib_next_entry(z, list, s.pos, drive, dir);
    if (rc == kEntryEnd) return kNextListEnd;
    if (rc != 0) return kNextBadEntry;
    if (convert_to_fullname_from(z, name, drive, dir, pattern) != 0) return kNextName;
    // Split again because the name may bring its own directories or drive, so the place searched
    // can differ from the entry. It is kept in the record, as later matches need it put in front
    // of the name found.
    disect_rname(pattern, drive, dir, leaf);
    s.drive = static_cast<uint16_t>(drive);
    s.dir.set(dir);
    const int found_rc = dosdir_find_first(z, pattern, mask, found);
    // A search someone else holds is theirs to end.
    if (found_rc == kSearchActive) return found_rc;
    if (found_rc == 0) {
      s.dos_active = true;
      full = std::string{static_cast<char>('A' + drive), ':'} + dir + found;
      return 0;
    }
    // A miss must also be ended before the next entry can start a search, since there is only one
    // DOS search to share.
    if (dosdir_find_end(z) != 0) return kNextEndAfterMiss;
  }
}

int adfs_find_lib_end(Zembrin& z) {
  LibSearch& s = z.filing.lib;
  if (!s.in_progress) {
    output_error_string(z, "adfs_find_lib_end:    Not in progress.\n");
    return kEndIdle;
  }
  // The copies are freed and the record is cleared even when ending the DOS search fails, so a new
  // search can always start.
  const int rc = s.dos_active && dosdir_find_end(z) != 0 ? kEndSearch : 0;
  heap_text_free(z, s.list);
  heap_text_free(z, s.name);
  s = LibSearch{};
  return rc;
}

}  // namespace resident
