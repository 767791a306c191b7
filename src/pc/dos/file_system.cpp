/*
 * Applies DOS's rules for files and directories on top of the drives and character devices. Calls
 * that take a name resolve it through target, check it against those rules and then ask the drive;
 * calls that take a handle look up an OpenFile in the table of the PSP that psp_ gives at that
 * moment, and go on to its device or its disc file. The position and the flags about writing live
 * in that OpenFile, not in the drive. Drive errors mostly pass through only(), so that each call
 * answers with codes of its own.
 */
#include "pc/dos/file_system.h"

#include <algorithm>

namespace pc {

using namespace dos_error;

namespace {
constexpr uint32_t kNegative = 0x80000000;  // positions DOS would take as below zero
constexpr uint8_t kSettable = attr::kReadOnly | attr::kArchive;
constexpr uint16_t kNotWrittenBit = 0x40, kDeviceBit = 0x80;

bool is_dir(const DirEntry& e) {
  return (e.attributes & attr::kDirectory) != 0;
}
bool is_read_only(const DirEntry& e) {
  return (e.attributes & attr::kReadOnly) != 0;
}
DosPath parent_of(const DosPath& p) {
  return DosPath(p.begin(), p.end() - 1);
}
}  // namespace

// Resolves a name without wildcards. bad_name is the caller's code for a bad last component: open
// passes 2, remove_dir 5 and the others 3, while a bad drive or directory part is 3 for all of
// them. A fault returns before t.drive is looked up, so callers test error before they use the
// drive.
FileSystem::Target FileSystem::target(std::string_view name, uint16_t bad_name) const {
  Target t;
  t.parsed = drives_.parse(name, false);
  switch (t.parsed.fault) {
    case PathFault::None:
      break;
    case PathFault::Name:
    case PathFault::Wildcard:
      t.error = bad_name;
      return t;
    default:
      t.error = kPathNotFound;
      return t;
  }
  // An empty name and a bare C: parse without a fault, as the current directory, so they have to
  // be refused here.
  if (name.empty() || name.back() == ':') t.error = bad_name;
  t.drive = drives_.get(t.parsed.drive);
  return t;
}

// Device names hold in every directory and with any extension, as in DOS.
Device* FileSystem::device_named(const DosPath& path) const {
  if (path.empty()) return nullptr;
  const std::string_view base(path.back().data(), 8);
  struct Named {
    std::string_view name;
    Device* device;
  };
  // Names are blank-padded to eight characters because the whole base is compared: CONFIG does not
  // match CON.
  const Named table[] = {
      {"CON     ", &devices_.con}, {"AUX     ", &devices_.aux}, {"COM1    ", &devices_.aux},
      {"PRN     ", &devices_.prn}, {"LPT1    ", &devices_.prn}, {"NUL     ", &devices_.nul},
  };
  for (const Named& n : table)
    if (n.name == base) return n.device;
  return nullptr;
}

Result<uint16_t> FileSystem::open_device(Device* d, uint8_t access) {
  OpenFile f;
  f.device = d;
  f.access = access;
  return files_.add(psp_(), std::move(f));
}

Result<uint16_t> FileSystem::create(std::string_view name, uint16_t attributes) {
  using R = Result<uint16_t>;
  // No volume labels, directories or undefined bits through create.
  if (attributes & ~uint16_t{attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive})
    return R::fail(kAccessDenied);
  const Target t = target(name, kPathNotFound);
  if (t.error) return R::fail(t.error);
  const DosPath& path = t.parsed.path;
  if (path.empty()) return R::fail(kAccessDenied);
  if (Device* d = device_named(path)) return open_device(d, 2);
  // Checked before the drive is touched: creating truncates a file already there, which must not
  // happen when no handle can be given for it.
  if (!files_.has_room(psp_())) return R::fail(kTooManyOpenFiles);
  // A failed stat is no error here, since the file need not exist yet. A missing directory is left
  // for the drive's create to report.
  const auto existing = t.drive->stat(path);
  if (existing.ok() && (is_dir(existing.value) || is_read_only(existing.value)))
    return R::fail(kAccessDenied);
  auto file = t.drive->create(path);
  if (!file.ok())
    return R::fail(
        only(file.error, {kPathNotFound, kFileNotFound, kTooManyOpenFiles, kAccessDenied}));
  // DOS writes the new directory entry, dated now, at once.
  file.value->set_stamp(files_.now());
  // The new file counts as written from the start. Read-only is only noted for closing, as the
  // program still has to write through this handle.
  OpenFile f;
  f.disc = std::move(file.value);
  f.drive = static_cast<uint8_t>(t.parsed.drive);
  f.written = true;
  f.read_only_at_close = (attributes & attr::kReadOnly) != 0;
  return files_.add(psp_(), std::move(f));
}

Result<uint16_t> FileSystem::open(std::string_view name, uint8_t mode) {
  using R = Result<uint16_t>;
  // Only the low three bits choose the access: 0 reads, 1 writes, 2 does both. A mode of 0x42 is
  // taken as 2, and 3 to 7 are refused.
  const uint8_t access = mode & 0x07;
  if (access > 2) return R::fail(kInvalidAccess);
  const Target t = target(name, kFileNotFound);
  if (t.error) return R::fail(t.error);
  const DosPath& path = t.parsed.path;
  if (Device* d = device_named(path)) return open_device(d, access);
  if (!files_.has_room(psp_())) return R::fail(kTooManyOpenFiles);
  const auto e = t.drive->stat(path);
  if (!e.ok()) return R::fail(only(e.error, {kPathNotFound, kFileNotFound}));
  // The root ends up here too, as stat answers it with a directory entry. A read-only file can
  // still be opened with access 0.
  if (is_dir(e.value) || (access != 0 && is_read_only(e.value))) return R::fail(kAccessDenied);
  auto file = t.drive->open(path, access != 1, access != 0);
  if (!file.ok())
    return R::fail(only(file.error, {kPathNotFound, kFileNotFound, kInvalidAccess,
                                     kTooManyOpenFiles, kAccessDenied}));
  OpenFile f;
  f.disc = std::move(file.value);
  f.drive = static_cast<uint8_t>(t.parsed.drive);
  f.access = access;
  return files_.add(psp_(), std::move(f));
}

uint16_t FileSystem::close(uint16_t handle) {
  // With a single code in the list, any failure to close comes back as 6.
  return only(files_.close(psp_(), handle), {kInvalidHandle});
}

Result<uint32_t> FileSystem::read(uint16_t handle, std::span<uint8_t> out) {
  using R = Result<uint32_t>;
  OpenFile* f = files_.get(psp_(), handle);
  if (!f) return R::fail(kInvalidHandle);
  if (!f->can_read()) return R::fail(kAccessDenied);
  if (f->device) return f->device->read(out);
  // seek accepts any position, so one moved below zero is refused only when it is used.
  if (f->pos >= kNegative) return R::fail(kAccessDenied);
  auto n = f->disc->read(f->pos, out);
  if (!n.ok()) return R::fail(only(n.error, {kInvalidHandle, kAccessDenied}));
  // Moves by what was really read, so a short read leaves the position just after its last byte,
  // and a failed one has already returned without moving it.
  f->pos += n.value;
  return n;
}

Result<uint32_t> FileSystem::write(uint16_t handle, std::span<const uint8_t> in) {
  using R = Result<uint32_t>;
  OpenFile* f = files_.get(psp_(), handle);
  if (!f) return R::fail(kInvalidHandle);
  if (!f->can_write()) return R::fail(kAccessDenied);
  if (f->device) return f->device->write(handle, in);
  if (f->pos >= kNegative) return R::fail(kAccessDenied);
  // Set before the drive is asked, so even a write that fails counts as one. It also undoes what
  // set_device_info may have put in unrecorded.
  f->written = true;
  f->unrecorded = false;
  // A write of nothing sets the file's length to the position, as DOS does.
  if (in.empty()) {
    // After a seek to 100 this makes the file 100 bytes long, whether it was longer or shorter.
    // The position stays, and the count returned is 0.
    const uint16_t e = f->disc->truncate(f->pos);
    f->failed |= e != kNone;
    if (e) return R::fail(only(e, {kInvalidHandle, kAccessDenied}));
    return 0u;
  }
  auto n = f->disc->write(f->pos, in);
  // A file that cannot take what it is given (a full disc, a failing one) is not put in
  // place of the one it was to replace.
  f->failed |= !n.ok() || n.value < in.size();
  // A short write is still a success to the program: with 512 bytes given and 200 taken, the call
  // answers 200 and moves the position by 200, while failed stays set, since later good writes
  // only OR into it.
  if (!n.ok()) return R::fail(only(n.error, {kInvalidHandle, kAccessDenied}));
  f->pos += n.value;
  return n;
}

// Moves from the start (0), the position (1) or the end (2). From position 100, an offset of
// 0xFFFFFFF6 from the current position is -10 and gives 90. A device has no position and answers
// 0.
Result<uint32_t> FileSystem::seek(uint16_t handle, uint8_t origin, uint32_t offset) {
  using R = Result<uint32_t>;
  OpenFile* f = files_.get(psp_(), handle);
  if (!f) return R::fail(kInvalidHandle);
  if (origin > 2) return R::fail(kInvalidFunction);
  if (f->device) return 0u;
  uint32_t base = 0;
  if (origin == 1) base = f->pos;
  if (origin == 2) {
    const auto size = f->disc->size();
    if (!size.ok()) return R::fail(kInvalidHandle);
    base = size.value;
  }
  // The offset is signed and the sum wraps at 32 bits; beyond the end is allowed.
  f->pos = base + offset;
  return f->pos;
}

Result<Stamp> FileSystem::stamp(uint16_t handle) {
  OpenFile* f = files_.get(psp_(), handle);
  if (!f) return Result<Stamp>::fail(kInvalidHandle);
  if (f->device) return Result<Stamp>::fail(kInvalidFunction);
  // A stamp the program has set wins over the one on the disc, which has not been given it yet.
  if (f->stamp) return *f->stamp;
  auto s = f->disc->stamp();
  if (!s.ok()) return Result<Stamp>::fail(kInvalidHandle);
  return s;
}

uint16_t FileSystem::set_stamp(uint16_t handle, Stamp s) {
  OpenFile* f = files_.get(psp_(), handle);
  if (!f) return kInvalidHandle;
  if (f->device) return kInvalidFunction;
  // Kept with the open file and not passed to the disc here; a later call replaces it.
  f->stamp = s;
  return kNone;
}

// For a file the low bits are the drive number, 0 being A:, and bit 6 is set until it is written.
// An unwritten file on C: gives 0x42, and 0x02 after a write or straight after create.
Result<uint16_t> FileSystem::device_info(uint16_t handle) {
  OpenFile* f = files_.get(psp_(), handle);
  if (!f) return Result<uint16_t>::fail(kInvalidHandle);
  if (f->device) return uint16_t{kDeviceBit};
  return static_cast<uint16_t>(f->drive | (f->written ? 0 : kNotWrittenBit));
}

// The high byte must be zero. A device accepts the call and ignores it, and for a file only bit 6
// counts: set, it marks the file as not written and raises unrecorded, until the next write clears
// both.
uint16_t FileSystem::set_device_info(uint16_t handle, uint16_t info) {
  OpenFile* f = files_.get(psp_(), handle);
  if (!f) return kInvalidHandle;
  if (info >> 8) return kInvalidData;
  if (f->device) return kNone;
  f->written = (info & kNotWrittenBit) == 0;
  f->unrecorded = !f->written;
  return kNone;
}

// A file is ready while its position lies before the end. If its size cannot be read it counts as
// at the end, not as an error.
Result<uint8_t> FileSystem::input_status(uint16_t handle) {
  OpenFile* f = files_.get(psp_(), handle);
  if (!f) return Result<uint8_t>::fail(kInvalidHandle);
  if (f->device) return static_cast<uint8_t>(f->device->input_ready() ? 0xFF : 0x00);
  const auto size = f->disc->size();
  return static_cast<uint8_t>(size.ok() && f->pos < size.value ? 0xFF : 0x00);
}

Result<uint8_t> FileSystem::output_status(uint16_t handle) {
  OpenFile* f = files_.get(psp_(), handle);
  if (!f) return Result<uint8_t>::fail(kInvalidHandle);
  if (f->device) return static_cast<uint8_t>(f->device->output_ready() ? 0xFF : 0x00);
  return uint8_t{0xFF};
}

uint16_t FileSystem::remove(std::string_view name) {
  const Target t = target(name, kPathNotFound);
  if (t.error) return t.error;
  const DosPath& path = t.parsed.path;
  if (path.empty() || device_named(path)) return kAccessDenied;
  // The entry is looked up first because the drive does not enforce the read-only bit; that rule
  // is kept here.
  const auto e = t.drive->stat(path);
  if (!e.ok()) return only(e.error, {kPathNotFound, kFileNotFound, kAccessDenied});
  if (is_dir(e.value) || is_read_only(e.value)) return kAccessDenied;
  return only(t.drive->remove(path), {kPathNotFound, kFileNotFound, kAccessDenied});
}

// Unlike the calls that change something, this lets the root through, since stat has an entry for
// it.
Result<uint8_t> FileSystem::attributes(std::string_view name) {
  using R = Result<uint8_t>;
  const Target t = target(name, kPathNotFound);
  if (t.error) return R::fail(t.error);
  const auto e = t.drive->stat(t.parsed.path);
  if (!e.ok()) return R::fail(only(e.error, {kPathNotFound, kFileNotFound}));
  return e.value.attributes;
}

uint16_t FileSystem::set_attributes(std::string_view name, uint16_t attributes) {
  const Target t = target(name, kPathNotFound);
  if (t.error) return t.error;
  const DosPath& path = t.parsed.path;
  if (path.empty()) return kAccessDenied;
  const auto e = t.drive->stat(path);
  if (!e.ok()) return only(e.error, {kPathNotFound, kFileNotFound, kAccessDenied});
  // A directory keeps its directory bit, so passing it back is no change. Hidden and
  // system have no place on a host folder: refused rather than lost.
  const uint16_t settable = kSettable | (is_dir(e.value) ? attr::kDirectory : 0);
  // A file may be given only bits within 0x21, a directory only bits within 0x31. Bits above the
  // low byte are refused here too, so the cast below loses nothing.
  if (attributes & ~settable) return kAccessDenied;
  return only(t.drive->set_attributes(path, static_cast<uint8_t>(attributes)),
              {kPathNotFound, kFileNotFound, kAccessDenied});
}

uint16_t FileSystem::rename(std::string_view from, std::string_view to) {
  const Target src = target(from, kPathNotFound);
  if (src.error) return src.error;
  const Target dst = target(to, kPathNotFound);
  if (dst.error) return dst.error;
  if (src.parsed.drive != dst.parsed.drive) return kNotSameDevice;
  const DosPath& a = src.parsed.path;
  const DosPath& b = dst.parsed.path;
  // Besides refusing roots and devices, this keeps empty paths away from parent_of, which needs at
  // least one level.
  if (a.empty() || b.empty() || device_named(a) || device_named(b)) return kAccessDenied;
  const auto e = src.drive->stat(a);
  if (!e.ok()) return only(e.error, {kPathNotFound, kFileNotFound, kAccessDenied});
  if (is_dir(e.value)) {
    // A directory is renamed in place only, and never under a current directory.
    if (parent_of(a) != parent_of(b)) return kAccessDenied;
    // The current directory is stored as a list of names, so renaming ARM while ARM\LIBRARY is
    // current would leave it pointing at nothing.
    if (drives_.holds_current_dir(src.parsed.drive, a)) return kCurrentDirectory;
  }
  // Files may move between directories of one drive. A target that already exists is left for the
  // drive to refuse with 5.
  return only(src.drive->rename(a, b),
              {kNotSameDevice, kPathNotFound, kFileNotFound, kCurrentDirectory, kAccessDenied});
}

uint16_t FileSystem::make_dir(std::string_view name) {
  const Target t = target(name, kPathNotFound);
  if (t.error) return t.error;
  const DosPath& path = t.parsed.path;
  if (path.empty() || device_named(path)) return kAccessDenied;
  // Deeper than a current directory can be, it could never be entered.
  if (path_text_size(path) > Drives::kMaxDirText) return kPathNotFound;
  return only(t.drive->make_dir(path), {kPathNotFound, kFileNotFound, kAccessDenied});
}

uint16_t FileSystem::remove_dir(std::string_view name) {
  const Target t = target(name, kAccessDenied);
  if (t.error) return t.error;
  const DosPath& path = t.parsed.path;
  // Comes before the test for the root, so removing a root that is current gives 16 and any other
  // root 5. The name . resolves to the current directory and gives 16 as well.
  if (drives_.is_current_dir(t.parsed.drive, path)) return kCurrentDirectory;
  if (path.empty()) return kAccessDenied;
  return only(t.drive->remove_dir(path),
              {kCurrentDirectory, kPathNotFound, kFileNotFound, kAccessDenied});
}

// Changes the directory of the drive named, not the current drive. A missing directory, a file in
// its place and a path over 63 characters all give 3, and the old directory then stays.
uint16_t FileSystem::change_dir(std::string_view name) {
  const Target t = target(name, kPathNotFound);
  if (t.error) return only(t.error, {kFileNotFound, kPathNotFound});
  const DosPath& path = t.parsed.path;
  if (path_text_size(path) > Drives::kMaxDirText) return kPathNotFound;
  const auto e = t.drive->stat(path);
  if (!e.ok() || !is_dir(e.value)) return kPathNotFound;
  drives_.set_cwd(t.parsed.drive, path);
  return kNone;
}

Result<std::string> FileSystem::current_dir(uint8_t drive) {
  // 0 means the current drive and 1 is A:, so 3 becomes index 2, C:. For a root the text returned
  // is empty.
  const int d = drive == 0 ? drives_.current() : drive - 1;
  if (!drives_.get(d)) return Result<std::string>::fail(kInvalidDrive);
  return path_text(drives_.cwd(d));
}

// Works on the text alone, so the file need not exist, and wildcards are allowed in the last part.
// With C: current and in ARM, X.TXT gives C:\ARM\X.TXT.
std::optional<std::string> FileSystem::full_name(std::string_view name) {
  const ParsedPath p = drives_.parse(name, true);
  if (p.fault != PathFault::None) return std::nullopt;
  return std::string(1, static_cast<char>('A' + p.drive)) + ":\\" + path_text(p.path);
}

}  // namespace pc
