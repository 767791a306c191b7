// The 35 bytes of text in front of a header file: "ARM-PC_header_(    8000,    8000)"
// then line feed and carriage return.
#include <cstdio>

#include "resident/filing/dosfile.h"
#include "resident/filing/open_files.h"
#include "resident/layout.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// One string serves both directions. Printed, each %8lx pads a 32-bit value to eight characters,
// so 15 + 8 + 1 + 8 + 3 makes 35 bytes whatever the values; scanned, it skips the padding blanks
// and takes at most eight hex digits.
constexpr const char* kHeaderFormat = "ARM-PC_header_(%8lx,%8lx)\n\r";

constexpr int kCreateMode = -253;
constexpr int kCreateLength = -254;
constexpr int kCreateNotEmpty = -255;
constexpr int kCreateSeek = -256;
constexpr int kCreateWrite = -257;
constexpr int kUpdateMode = -260;
constexpr int kUpdateSeek = -261;
constexpr int kUpdateRead = -262;
constexpr int kUpdateParse = -263;
constexpr int kUpdateWrite = -264;
constexpr int kReadMode = -270;
constexpr int kReadSeek = -271;
constexpr int kReadRead = -272;
constexpr int kReadParse = -273;

// Success needs both a good result from DOS and the position asked for, so callers can read or
// write at once without checking where they are.
bool seek_to(Zembrin& z, uint16_t dos, uint32_t position) {
  uint32_t at = 0;
  return dosfile_seek(z, dos, position, 0, at) == 0 && at == position;
}

// A move of 0 from the current position changes nothing and answers where the file stands.
bool where(Zembrin& z, uint16_t dos, uint32_t& position) {
  return dosfile_seek(z, dos, 0, 1, position) == 0;
}

bool write_header(Zembrin& z, uint16_t dos, uint32_t load, uint32_t exec) {
  // The extra byte takes the terminator of snprintf; only the 35 bytes of text are copied and
  // written.
  char text[kHeaderSize + 1];
  snprintf(text, sizeof text, kHeaderFormat, static_cast<unsigned long>(load),
           static_cast<unsigned long>(exec));
  // DOS takes its data from a near offset in the data segment, so the text built on the stack has
  // to be copied there first.
  z.pc.copy_in(layout::kFileHeader, text, kHeaderSize);
  uint16_t done = 0;
  return dosfile_write(z, dos, layout::kFileHeader, kHeaderSize, done) == 0;
}

bool read_header(Zembrin& z, uint16_t dos) {
  uint16_t done = 0;
  return dosfile_read(z, dos, layout::kFileHeader, kHeaderSize, done) == 0;
}

// Works on what read_header left in the shared buffer, so it must follow a successful read with no
// other header written between. Both results stay untouched unless both numbers are found.
bool parse_header(Zembrin& z, uint32_t& load, uint32_t& exec) {
  char text[kHeaderSize + 1] = {};
  z.pc.copy_out(layout::kFileHeader, text, kHeaderSize);
  unsigned long l = 0, e = 0;
  if (sscanf(text, kHeaderFormat, &l, &e) != 2) return false;
  load = static_cast<uint32_t>(l);
  exec = static_cast<uint32_t>(e);
  return true;
}

}  // namespace

// The caller has checked the handle. Only an empty file takes a new header, since writing at 0
// would overwrite contents; on success the file stands at byte 35, which is ADFS position 0.
int header_create(Zembrin& z, uint16_t handle, uint32_t load, uint32_t exec) {
  const AdfsFile& f = z.filing.adfs_files[handle];
  if (f.open_mode != kModeWrite && f.open_mode != kModeUpdate) return kCreateMode;
  uint32_t length = 0;
  if (dosfile_length(z, f.dos_handle, length) != 0) return kCreateLength;
  if (length != 0) return kCreateNotEmpty;
  if (!seek_to(z, f.dos_handle, 0)) return kCreateSeek;
  if (!write_header(z, f.dos_handle, load, exec)) return kCreateWrite;
  return seek_to(z, f.dos_handle, kHeaderSize) ? 0 : kCreateSeek;
}

// A header that cannot be read or rewritten still leaves the file where it was.
int header_update(Zembrin& z, uint16_t handle, uint32_t load, uint32_t exec) {
  const AdfsFile& f = z.filing.adfs_files[handle];
  // Update mode is required because the old header is read before the new one is written.
  if (f.open_mode != kModeUpdate) return kUpdateMode;
  uint32_t kept = 0, old_load = 0, old_exec = 0;
  if (!where(z, f.dos_handle, kept) || !seek_to(z, f.dos_handle, 0)) return kUpdateSeek;
  int rc = 0;
  // The old values are thrown away: reading them only proves that there is a header to replace.
  // The read moves the file to 35, so it must go back to 0 or the new header would land on the
  // contents.
  if (!read_header(z, f.dos_handle))
    rc = kUpdateRead;
  else if (!parse_header(z, old_load, old_exec))
    rc = kUpdateParse;
  else if (!seek_to(z, f.dos_handle, 0))
    rc = kUpdateSeek;
  else if (!write_header(z, f.dos_handle, load, exec))
    rc = kUpdateWrite;
  const bool back = seek_to(z, f.dos_handle, kept);
  // The first failure is the one reported; a failed return to the old position counts only when
  // the rest went well.
  return rc != 0 ? rc : back ? 0 : kUpdateSeek;
}

int header_read(Zembrin& z, uint16_t handle, uint32_t& load, uint32_t& exec) {
  const AdfsFile& f = z.filing.adfs_files[handle];
  if (f.open_mode != kModeRead && f.open_mode != kModeUpdate) return kReadMode;
  uint32_t kept = 0;
  // The position is noted before moving to the header, so a program partway through the file can
  // ask for the addresses and read on from the same place.
  if (!where(z, f.dos_handle, kept) || !seek_to(z, f.dos_handle, 0)) return kReadSeek;
  int rc = 0;
  if (!read_header(z, f.dos_handle))
    rc = kReadRead;
  else if (!parse_header(z, load, exec))
    rc = kReadParse;
  const bool back = seek_to(z, f.dos_handle, kept);
  return rc != 0 ? rc : back ? 0 : kReadSeek;
}

}  // namespace resident
