/*
 * Resolves a process's handles to open files and counts the references to them. A handle takes two
 * steps: the PSP gives the address and size of the process's table, and the byte at the handle's
 * place in it indexes files_. Opening fills the first free place in both tables; closing marks the
 * byte kClosed and drops one reference. When the last reference goes, the stamp and read-only bit
 * are applied, the disc file is closed and the entry becomes free again.
 */
#include "pc/dos/file_table.h"

#include "pc/dos/errors.h"
#include "pc/psp.h"

namespace pc {

using namespace dos_error;

FileTable::FileTable(Memory& mem, Device& con, Device& aux, Device& prn, std::function<Stamp()> now)
    : mem_(mem), now_(std::move(now)) {
  // The standard devices are never released: one reference stays with DOS.
  files_[kCon].device = &con;
  files_[kAux].device = &aux;
  files_[kPrn].device = &prn;
  for (int i : {kCon, kAux, kPrn}) files_[i].refs = 1;
}

// Read from the PSP in emulated memory at each use, so a changed pointer or size takes effect at
// the next call. A size over 255 counts as 255.
FileTable::Jft FileTable::jft(uint16_t psp) const {
  const uint16_t count = mem_.read16(psp, psp::kHandleCount);
  return {mem_.read16(psp, psp::kHandlePtr + 2), mem_.read16(psp, psp::kHandlePtr),
          count > 255 ? uint16_t{255} : count};
}

void FileTable::give_standard_handles(uint16_t psp) {
  const Jft t = jft(psp);
  const uint8_t standard[] = {kCon, kCon, kCon, kAux, kPrn};
  for (uint16_t h = 0; h < t.count; ++h) {
    // Handles 0 to 2 share the console entry, so its count rises by three for each process.
    const uint8_t index = h < std::size(standard) ? standard[h] : kClosed;
    mem_.write8(t.seg, static_cast<uint16_t>(t.off + h), index);
    if (index != kClosed) ++files_[index].refs;
  }
}

void FileTable::close_all(uint16_t psp) {
  const Jft t = jft(psp);
  for (uint16_t h = 0; h < t.count; ++h) close(psp, h);
}

std::optional<std::pair<uint16_t, size_t>> FileTable::free_slot(uint16_t psp) const {
  const Jft t = jft(psp);
  uint16_t h = 0;
  while (h < t.count && mem_.read8(t.seg, static_cast<uint16_t>(t.off + h)) != kClosed) ++h;
  size_t index = 0;
  while (index < files_.size() && files_[index].refs > 0) ++index;
  // Both searches must succeed, so add() can fill the two tables without having to undo one.
  if (h == t.count || index == files_.size()) return std::nullopt;
  return std::pair{h, index};
}

bool FileTable::has_room(uint16_t psp) const {
  return free_slot(psp).has_value();
}

Result<uint16_t> FileTable::add(uint16_t psp, OpenFile f) {
  const auto slot = free_slot(psp);
  if (!slot) return Result<uint16_t>::fail(kTooManyOpenFiles);
  const auto [h, index] = *slot;
  const Jft t = jft(psp);
  files_[index] = std::move(f);
  files_[index].refs = 1;
  mem_.write8(t.seg, static_cast<uint16_t>(t.off + h), static_cast<uint8_t>(index));
  return h;
}

OpenFile* FileTable::get(uint16_t psp, uint16_t handle) {
  const Jft t = jft(psp);
  if (handle >= t.count) return nullptr;
  const uint8_t index = mem_.read8(t.seg, static_cast<uint16_t>(t.off + handle));
  // The byte comes from emulated memory: kClosed (255) and other values past the 40 entries are
  // refused here, before they index files_.
  if (index >= files_.size() || files_[index].refs == 0) return nullptr;
  return &files_[index];
}

uint16_t FileTable::close(uint16_t psp, uint16_t handle) {
  if (!get(psp, handle)) return kInvalidHandle;
  const Jft t = jft(psp);
  const uint16_t at = static_cast<uint16_t>(t.off + handle);
  const uint8_t index = mem_.read8(t.seg, at);
  // Marked closed before release(), so an error from the disc still leaves the handle closed.
  mem_.write8(t.seg, at, kClosed);
  return release(index);
}

uint16_t FileTable::release(uint8_t index) {
  OpenFile& f = files_[index];
  if (--f.refs > 0) return kNone;
  uint16_t rc = kNone;
  if (f.disc) {
    // DOS writes the directory entry at close: the stamp, then a read-only bit of create.
    if (f.stamp)
      f.disc->set_stamp(*f.stamp);
    else if (f.written)
      f.disc->set_stamp(now_());
    if (f.read_only_at_close) f.disc->set_read_only();
    rc = f.disc->close(!f.failed && !f.unrecorded);
  }
  f = OpenFile{};
  return rc;
}

}  // namespace pc
