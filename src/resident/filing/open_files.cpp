// The open-file table and the file operations every filing call is built from.
#include "resident/filing/open_files.h"

#include <cctype>

#include "resident/display/messages.h"
#include "resident/filing/dosdir.h"
#include "resident/filing/dosfile.h"
#include "resident/filing/heap_text.h"
#include "resident/filing/names.h"
#include "resident/filing/timeset/timeset.h"
#include "resident/layout.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// What opening and creating share before DOS is asked, each with its own codes and words.
struct ClaimSteps {
  // The codes stand in the order in which claim takes its steps.
  int mode, name, conflict, no_record, heap;
  const char* out_of_memory;
  bool readers_share;  // a file open for reading may be opened again
};
// Opening for reading never conflicts, and opening for writing or update conflicts only with a
// file already open in one of those modes.
constexpr ClaimSteps kOpenSteps{-117, -113, -118, -112, -114, "adfs_open:    Out of memory.\n",
                                true};
// Creating empties the file, so a file of that name open in any mode is a conflict.
constexpr ClaimSteps kMakeSteps{-107, -101, -106, -102, -103, "adfs_mktrunc:    Out of memory.\n",
                                false};
constexpr int kOpenDos = -116, kOpenSeek = -119;
constexpr int kMakeDos = -104, kMakeHeader = -105;
constexpr int kCloseHandle = -121, kCloseDos = -122;
constexpr int kReadHandle = -131, kReadShort = -132, kReadDos = -133;
constexpr int kWriteHandle = -141;
constexpr int kSeekHandle = -151, kSeekDos = -152, kSeekIntoHeader = -153;
constexpr int kLenHandle = -126, kLenDos = -125;
constexpr int kEofHandle = -123, kEofSeek = -124;
constexpr int kBgetAtEof = -156, kBgetFailed = -155;
constexpr int kBputFailed = -165;
constexpr int kRmName = -110, kRmOpen = -111;
constexpr int kModeHandle = -203;
constexpr int kGetHandle = -170, kGetTime = -171;
constexpr int kSetHandle = -172, kSetFixedPair = -175, kSetNotTyped = -174, kSetTime = -173;

constexpr int kDosReadShort = -335;

// The twelve top bits set mark a load address that holds a file type and a time stamp instead of
// an address.
constexpr uint32_t kTypedLoad = 0xFFF00000;

AdfsFile& record(Zembrin& z, uint16_t handle) {
  return z.filing.adfs_files[handle];
}

// DOS takes no notice of case in names, so two spellings of one file must count as the same.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// With `writers_only`, files open for reading are passed over; those open for writing or update
// both count.
bool any_open(const Zembrin& z, std::string_view full, bool writers_only) {
  for (int h = 1; h < kAdfsFiles; ++h) {
    const AdfsFile& f = z.filing.adfs_files[h];
    if (!f.in_use || (writers_only && f.open_mode == kModeRead)) continue;
    if (same_name(heap_text(z, f.name), full)) return true;
  }
  return false;
}

bool free_record(const Zembrin& z, uint16_t& handle) {
  for (uint16_t h = 1; h < kAdfsFiles; ++h)
    if (!z.filing.adfs_files[h].in_use) {
      handle = h;
      return true;
    }
  return false;
}

// The open mode, the full name, no clash with the files open, a free record and a heap copy
// of the name.
int claim(Zembrin& z, const ClaimSteps& steps, std::string_view name, uint16_t mode,
          std::string& full, uint16_t& handle, uint16_t& copy) {
  // Success leaves the table untouched: the record is only chosen, and `copy` belongs to the
  // caller until fill stores it. A caller whose DOS call fails must free the copy itself.
  if (mode > kModeUpdate) return steps.mode;
  if (convert_to_fullname(z, name, full) != 0) return steps.name;
  if (!(steps.readers_share && mode == kModeRead) && any_open(z, full, steps.readers_share))
    return steps.conflict;
  if (!free_record(z, handle)) return steps.no_record;
  if (!heap_text_copy(z, full, copy)) {
    output_error_string(z, steps.out_of_memory);
    return steps.heap;
  }
  return 0;
}

// The heap copy goes first, because clearing the record loses the only pointer to it.
void release(Zembrin& z, uint16_t handle) {
  AdfsFile& f = record(z, handle);
  heap_text_free(z, f.name);
  f = AdfsFile{};
}

// From here on the record owns the name and the DOS handle, so a later failure is undone by
// closing the file and not by freeing the copy.
void fill(Zembrin& z, uint16_t handle, uint16_t name, uint16_t mode, uint16_t dos) {
  AdfsFile& f = record(z, handle);
  f.in_use = 1;
  f.name = name;
  f.open_mode = mode;
  f.dos_handle = dos;
  f.nature = extension_nature(heap_text(z, name));
  // Set from the extension alone; a device is found out afterwards and its offset put back to 0.
  f.ptr_offset = nature_has_header(f.nature) ? kHeaderSize : 0;
}

// A name DOS gives to a device (PRN.AXH) has no header to read or write.
bool is_device(Zembrin& z, uint16_t dos) {
  uint16_t info = 0;
  return dosfile_device_info(z, dos, info) == 0 && (info & 0x80) != 0;
}

uint16_t file_type(uint16_t nature) {
  return nature == kNatureModule ? 0xFFE : nature == kNatureRelocatable ? 0xFF8 : 0xFFF;
}

}  // namespace

// Valid handles are 1 to 9. Handle 0 is refused by number, since its record is marked in use.
bool bad_adfs_handle(const Zembrin& z, uint16_t handle) {
  return handle == 0 || handle >= kAdfsFiles || !z.filing.adfs_files[handle].in_use;
}

bool file_is_open(const Zembrin& z, std::string_view full) {
  return any_open(z, full, false);
}

bool file_open_for_writing(const Zembrin& z, std::string_view full) {
  return any_open(z, full, true);
}

void adfs_files_init(Zembrin& z) {
  // The records are simply reset: nothing is closed and no heap text is freed, so files still open
  // have to be closed beforehand.
  for (AdfsFile& f : z.filing.adfs_files) f = AdfsFile{};
  // Keeps handle 0 from being given out, as it means "every file" to adfs_close.
  z.filing.adfs_files[0].in_use = 1;
}

int adfs_open(Zembrin& z, std::string_view name, uint16_t mode, uint16_t& handle) {
  std::string full;
  uint16_t h = 0, copy = 0, dos = 0;
  if (const int rc = claim(z, kOpenSteps, name, mode, full, h, copy); rc != 0) return rc;
  if (dosfile_open(z, full, mode, dos) != 0) {
    // No record holds the copy yet, so closing would not free it.
    heap_text_free(z, copy);
    return kOpenDos;
  }
  fill(z, h, copy, mode, dos);
  if (record(z, h).ptr_offset != 0 && is_device(z, dos)) record(z, h).ptr_offset = 0;
  if (record(z, h).ptr_offset != 0) {
    uint32_t at = 0;
    // Moves past the header, so the first read or write starts at ADFS position 0. The header's
    // text is not checked here.
    if (dosfile_seek(z, dos, kHeaderSize, 0, at) != 0 || at != kHeaderSize) {
      // The record is filled by now, so adfs_close releases the DOS handle, the name and the
      // record together.
      adfs_close(z, h);
      return kOpenSeek;
    }
  }
  handle = h;
  return 0;
}

int adfs_mk_trunc(Zembrin& z, std::string_view name, uint16_t mode, uint32_t load, uint32_t exec,
                  uint16_t& handle) {
  std::string full;
  uint16_t h = 0, copy = 0, dos = 0;
  if (const int rc = claim(z, kMakeSteps, name, mode, full, h, copy); rc != 0) return rc;
  // A header file that cannot take its header is deleted again, unless there was a file of
  // the name before: that one stays.
  const bool header = nature_has_header(extension_nature(full));
  uint8_t atts = 0;
  // This has to be asked before dosfile_create, after which the file exists in any case. Other
  // files skip the question, as their creation has no header step that could fail.
  const bool existed = header && dosdir_get_atts(z, full, atts) == 0;
  if (dosfile_create(z, full, mode, dos) != 0) {
    heap_text_free(z, copy);
    return kMakeDos;
  }
  fill(z, h, copy, mode, dos);
  if (header && is_device(z, dos)) {
    record(z, h).ptr_offset = 0;
  } else if (header && header_create(z, h, load, exec) != 0) {
    // Marked unwritten first, so that closing does not put the emptied file in place of an older
    // one.
    adfs_close_unwritten(z, h);
    if (!existed) dosfile_delete(z, full);
    return kMakeHeader;
  }
  handle = h;
  return 0;
}

int adfs_close(Zembrin& z, uint16_t handle) {
  // Handle 0 closes each file in use by calling this function again with its own handle.
  if (handle == 0) {
    int rc = 0;
    for (uint16_t h = 1; h < kAdfsFiles; ++h)
      if (record(z, h).in_use) rc = adfs_close(z, h);
    return rc;
  }
  if (bad_adfs_handle(z, handle)) return kCloseHandle;
  const int rc = dosfile_close(z, record(z, handle).dos_handle);
  // The record is released even when DOS reports an error, so the handle is finished either way
  // and must not be closed again.
  release(z, handle);
  return rc != 0 ? kCloseDos : 0;
}

int adfs_close_unwritten(Zembrin& z, uint16_t handle) {
  // A bad handle is not marked; adfs_close then answers with its own code for it.
  if (!bad_adfs_handle(z, handle)) dosfile_mark_unwritten(z, record(z, handle).dos_handle);
  return adfs_close(z, handle);
}

bool adfs_is_device(Zembrin& z, uint16_t handle) {
  return !bad_adfs_handle(z, handle) && is_device(z, record(z, handle).dos_handle);
}

// Reads from the current DOS position. No offset is needed, since opening, creating and seeking
// keep that position behind the header.
int adfs_read(Zembrin& z, uint16_t handle, uint16_t buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (bad_adfs_handle(z, handle)) return kReadHandle;
  const int rc = dosfile_read(z, record(z, handle).dos_handle, buffer, count, done);
  // A short read gets its own code, and `done` still carries what dosfile_read stored in it.
  return rc == 0 ? 0 : rc == kDosReadShort ? kReadShort : kReadDos;
}

int adfs_write(Zembrin& z, uint16_t handle, uint16_t buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (bad_adfs_handle(z, handle)) return kWriteHandle;
  return dosfile_write(z, record(z, handle).dos_handle, buffer, count, done);
}

int adfs_lseek(Zembrin& z, uint16_t handle, uint32_t position, uint8_t whence,
               uint32_t& new_position) {
  if (bad_adfs_handle(z, handle)) return kSeekHandle;
  const AdfsFile& f = record(z, handle);
  const uint32_t offset = static_cast<uint32_t>(f.ptr_offset);
  // Only a position counted from the start needs the header added; moves from the current position
  // or the end mean the same in both counts.
  if (whence == 0) position += offset;
  uint32_t dos_at = 0;
  if (dosfile_seek(z, f.dos_handle, position, whence, dos_at) != 0) return kSeekDos;
  // Positions are signed on DOS: one below the contents lies in the header (or before the
  // file) and is put back to the start of the contents.
  if (static_cast<int64_t>(static_cast<int32_t>(dos_at)) - f.ptr_offset < 0) {
    // Example: a header file at ADFS position 5 stands at DOS 40. A move of -10 lands on 30, which
    // is 5 below the contents, so the file is set to 35 and position 0 is answered together with
    // the error code.
    dosfile_seek(z, f.dos_handle, offset, 0, dos_at);
    new_position = 0;
    return kSeekIntoHeader;
  }
  new_position = dos_at - offset;
  return 0;
}

int adfs_len(Zembrin& z, uint16_t handle, uint32_t& length) {
  if (bad_adfs_handle(z, handle)) return kLenHandle;
  const AdfsFile& f = record(z, handle);
  uint32_t dos_length = 0;
  if (dosfile_length(z, f.dos_handle, dos_length) != 0) return kLenDos;
  // A header file cut short inside its header holds nothing.
  const auto offset = static_cast<uint32_t>(f.ptr_offset);
  // Compared before subtracting, as the values are unsigned: a file of 20 bytes with an offset of
  // 35 would otherwise wrap to a huge length.
  length = dos_length > offset ? dos_length - offset : 0;
  return 0;
}

// Finds the end by moving there and back. Both positions are DOS ones, so the header's offset
// plays no part in comparing them.
int adfs_eof(Zembrin& z, uint16_t handle, int& flag) {
  if (bad_adfs_handle(z, handle)) return kEofHandle;
  const uint16_t dos = record(z, handle).dos_handle;
  uint32_t at = 0, end = 0, back = 0;
  if (dosfile_seek(z, dos, 0, 1, at) != 0 || dosfile_seek(z, dos, 0, 2, end) != 0) return kEofSeek;
  // A position beyond the end, which a seek can reach, counts as end of file too.
  flag = at >= end ? 1 : 0;
  return dosfile_seek(z, dos, at, 0, back) == 0 ? 0 : kEofSeek;
}

int adfs_bget(Zembrin& z, uint16_t handle, uint8_t& byte) {
  uint16_t done = 0;
  if (adfs_read(z, handle, layout::kFileByte, 1, done) == 0) {
    byte = z.pc.peek(layout::kFileByte);
    return 0;
  }
  // The end of file is looked for only after a read has failed, so ordinary bytes cost no extra
  // seeks.
  int at_end = 0;
  return adfs_eof(z, handle, at_end) == 0 && at_end ? kBgetAtEof : kBgetFailed;
}

int adfs_bput(Zembrin& z, uint16_t handle, uint8_t byte) {
  // The byte goes through a fixed place in the data segment, because DOS writes from a near offset
  // there.
  z.pc.poke(layout::kFileByte, byte);
  uint16_t done = 0;
  return adfs_write(z, handle, layout::kFileByte, 1, done) == 0 ? 0 : kBputFailed;
}

int adfs_rm(Zembrin& z, std::string_view name) {
  std::string full;
  if (convert_to_fullname(z, name, full) != 0) return kRmName;
  // A file open in any mode is not deleted, since its record would go on using a DOS handle to it.
  if (file_is_open(z, full)) return kRmOpen;
  return dosfile_delete(z, full);
}

int adfs_get_open_mode(Zembrin& z, uint16_t handle, uint16_t& mode) {
  if (bad_adfs_handle(z, handle)) return kModeHandle;
  mode = record(z, handle).open_mode;
  return 0;
}

// The extension decides the source: the header's text, a fixed address, or the file's time and
// type packed into the two words.
int adfs_get_load_exec(Zembrin& z, uint16_t handle, uint32_t& load, uint32_t& exec) {
  if (bad_adfs_handle(z, handle)) return kGetHandle;
  const AdfsFile& f = record(z, handle);
  switch (f.nature) {
    case kNatureHeader:
    case kNatureAmpersand:
      return header_read(z, handle, load, exec);
    case kNatureLoad1000:
      load = exec = 0x1000;
      return 0;
    case kNatureLoad8000:
      load = exec = 0x8000;
      return 0;
    default:
      break;
  }
  TimeRec time;
  DateRec date;
  if (dos_get_time(z, f.dos_handle, time, date) != 0) return kGetTime;
  uint64_t stamp = 0;
  map_time_dos_adfs(date, time, stamp);
  // The stamp's top byte goes into the low byte of the load address and its other four into
  // `exec`. A data file with the stamp 0x4A12345678 gives load 0xFFFFFF4A and exec 0x12345678.
  load = kTypedLoad | uint32_t{file_type(f.nature)} << 8 | static_cast<uint32_t>(stamp >> 32);
  exec = static_cast<uint32_t>(stamp);
  return 0;
}

int adfs_set_load_exec(Zembrin& z, uint16_t handle, uint32_t load, uint32_t exec) {
  if (bad_adfs_handle(z, handle)) return kSetHandle;
  const AdfsFile& f = record(z, handle);
  switch (f.nature) {
    case kNatureHeader:
    case kNatureAmpersand:
      return header_update(z, handle, load, exec);
    case kNatureLoad1000:
      // The extension itself fixes these addresses and there is nowhere to store others, so only
      // the matching pair succeeds.
      return load == 0x1000 && exec == 0x1000 ? 0 : kSetFixedPair;
    case kNatureLoad8000:
      return load == 0x8000 && exec == 0x8000 ? 0 : kSetFixedPair;
    default:
      break;
  }
  // Without the mark the words are plain addresses, which the file's time cannot hold.
  if ((load & kTypedLoad) != kTypedLoad) return kSetNotTyped;
  TimeRec time;
  DateRec date;
  // Puts the stamp together again from the low byte of `load` and all of `exec`. The type bits are
  // not stored; the extension supplies the type when the addresses are read back.
  map_time_adfs_dos(uint64_t{load & 0xFF} << 32 | exec, date, time);
  return dos_set_time(z, f.dos_handle, time, date) == 0 ? 0 : kSetTime;
}

// Closes the DOS files but keeps their records, names and modes for adfs_restore_all_open. Until
// that has run, the DOS handles in the table are stale and no file call may use them.
int adfs_save_all_open(Zembrin& z) {
  int rc = 0;
  for (uint16_t h = 1; h < kAdfsFiles; ++h) {
    AdfsFile& f = record(z, h);
    if (!f.in_use) continue;
    uint32_t& saved = z.filing.saved_ptr[h];
    // This is the DOS position, header included, so restoring needs no offset.
    if (dosfile_seek(z, f.dos_handle, 0, 1, saved) != 0) {
      saved = 0;
      rc = -1;
    }
    if (dosfile_close(z, f.dos_handle) != 0) rc = -1;
  }
  return rc;
}

int adfs_restore_all_open(Zembrin& z) {
  int rc = 0;
  for (uint16_t h = 1; h < kAdfsFiles; ++h) {
    AdfsFile& f = record(z, h);
    if (!f.in_use) continue;
    const std::string name = heap_text(z, f.name);
    // DOS may give another handle, which goes into the old record; the coprocessor's handle stays
    // the same. The file is opened, not created, so its contents remain.
    if (dosfile_open(z, name, f.open_mode, f.dos_handle) != 0) {
      output_error_strings(z, "Failed to reopen file '%s'\n", name.c_str());
      // There is no DOS handle to close here, so only the record and its name are released.
      release(z, h);
      rc = -1;
      continue;
    }
    uint32_t at = 0;
    const uint32_t saved = z.filing.saved_ptr[h];
    if (dosfile_seek(z, f.dos_handle, saved, 0, at) != 0 || at != saved) {
      output_error_strings(z, "Failed to lseek on reopened file '%s'\n", name.c_str());
      // The file is open again at this point, so it takes a full close. A file whose position is
      // lost is closed rather than left standing at the wrong place.
      adfs_close(z, h);
      rc = -1;
    }
  }
  return rc;
}

}  // namespace resident
