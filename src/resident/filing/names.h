// Coprocessor file names turned into full DOS names ("C:\ARM\DEMO.AXE"): the optional
// translation of ADFS syntax, the split into drive, directory and leaf, the 8.3 checks and
// the resolution of relative names against the filing system's current drive and directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace resident {

struct Zembrin;

// Whether coprocessor names are written the ADFS way (ADFS_NAMES) or as DOS names (DOS_NAMES).
bool adfs_names(const Zembrin& z);
void set_adfs_names(Zembrin& z, bool on);

// DOS names for as long as it lives, then the names as they were: for the full DOS names the
// filing system found itself, whatever names the user writes.
class DosNamesWhile {
 public:
  explicit DosNamesWhile(Zembrin& z);
  ~DosNamesWhile();
  DosNamesWhile(const DosNamesWhile&) = delete;
  DosNamesWhile& operator=(const DosNamesWhile&) = delete;

 private:
  Zembrin& z_;
  uint16_t names_;
};

// Longest name or full name, without its terminator: callers' buffers hold 128 bytes.
constexpr size_t kMaxName = 127;

int convert_to_fullname(Zembrin& z, std::string_view name, std::string& full);
int convert_to_fullname_from(Zembrin& z, std::string_view name, int drive, std::string_view dir,
                             std::string& full);
int translate_adfs_name(std::string_view name, std::string& out);
int make_full_dos_name(int drive, std::string_view dir, std::string_view name, std::string& full);

// Drive -1 when the name gives none; `dir` keeps its trailing separator.
void disect_rname(std::string_view name, int& drive, std::string& dir, std::string& leaf);
// 0 when acceptable, 1 when not.
int disect_rname_validate(std::string_view name, int& drive, std::string& dir, std::string& leaf,
                          int& wild);
// 0 when the component is a DOS 8.3 name, 1 when not.
int check_name_component(std::string_view comp, std::string& base, std::string& ext, int& wild);
bool dos_name_char_ok(char c);

}  // namespace resident
