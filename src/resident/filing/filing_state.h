// The filing system's state: name mode, where it stands (drive, directory, library), the
// open-file table and the two searches. All of it is static and sized at build time.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "pc/memory.h"

namespace resident {

// A text of at most 127 characters held in a 128-byte array, as the system keeps its
// directory and library strings.
struct PathText {
  char s[128] = {};
  std::string_view view() const { return {s, strnlen(s, sizeof s - 1)}; }
  void set(std::string_view v) {
    const size_t n = v.size() < sizeof s - 1 ? v.size() : sizeof s - 1;
    memcpy(s, v.data(), n);
    s[n] = '\0';
  }
};

// One record of the open-file table (`adfs_files`).
struct AdfsFile {
  uint16_t in_use = 0;
  uint16_t name = 0;  // heap copy of the full DOS name (a near offset)
  uint16_t nature = 0;
  int32_t ptr_offset = 0;  // DOS position of ADFS position 0: 35 behind a header
  uint16_t dos_handle = 0;
  uint16_t open_mode = 0;  // 0 read, 1 write, 2 read and write
};

struct AdfsAtts {
  bool readable = false;
  bool writable = false;
  bool locked = false;
  bool directory = false;
};

// The single DOS find-first/next search that the directory and library searches share.
struct DosSearch {
  bool active = false;
  pc::FarPtr saved_dta;
  uint16_t drive = 0;
  PathText dir;
};

struct LibSearch {
  bool in_progress = false;
  uint16_t list = 0;  // heap copies of the library list and the name searched for
  uint16_t name = 0;
  AdfsAtts atts;
  uint16_t pos = 0;
  bool dos_active = false;
  uint16_t drive = 0;
  PathText dir;
};

constexpr int kAdfsFiles = 10;

struct Filing {
  uint16_t adfs_not_dos_names = 0;
  uint16_t cur_drive = 2;
  PathText cur_dir{"\\"};
  PathText lib_list;
  AdfsFile adfs_files[kAdfsFiles];
  uint32_t saved_ptr[kAdfsFiles] = {};
  AdfsAtts adfs_no_atts;
  uint32_t default_load = 0x8000;
  uint32_t default_exec = 0x8000;
  DosSearch search;
  LibSearch lib;
};

}  // namespace resident
