// What DOS asks of a drive. Paths are absolute within the drive, one 8.3 name per level;
// every call answers a DOS error code (0 on success). The DOS rules that a drive need not
// know (read-only refusals, the current directory, wildcards) live in the file system.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pc/dos/errors.h"
#include "pc/dos/names.h"

namespace pc {

namespace attr {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolume = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
}  // namespace attr

using DosPath = std::vector<FcbName>;

// Date and time in DOS packed form.
struct Stamp {
  uint16_t time = 0;  // hour:5 minute:6 seconds/2:5
  uint16_t date = 0;  // year-1980:7 month:4 day:5
  bool operator==(const Stamp&) const = default;
};

struct DirEntry {
  FcbName name{};
  uint8_t attributes = 0;
  uint32_t size = 0;
  Stamp stamp;
};

// An open disc file. Positions are DOS's own; a drive never keeps one.
class DiscFile {
 public:
  virtual ~DiscFile() = default;
  virtual Result<uint32_t> read(uint32_t pos, std::span<uint8_t> out) = 0;
  virtual Result<uint32_t> write(uint32_t pos, std::span<const uint8_t> in) = 0;
  virtual uint16_t truncate(uint32_t size) = 0;
  virtual Result<uint32_t> size() = 0;
  virtual Result<Stamp> stamp() = 0;
  virtual uint16_t set_stamp(Stamp s) = 0;
  // Host folders keep the read-only bit as the write permission bits.
  virtual uint16_t set_read_only() = 0;
  // DOS closes the handle. A file that create() made afresh takes its name when its last
  // writer closes it with `keep`; without `keep` (a write to it failed) it is dropped and
  // the file it was to replace stays as it was.
  virtual uint16_t close(bool keep) = 0;
};

class Drive {
 public:
  virtual ~Drive() = default;
  // The entry a path names; the root is a directory entry with a blank name.
  virtual Result<DirEntry> stat(const DosPath& path) = 0;
  // A directory's visible entries in a stable order, without "." and "..".
  virtual Result<std::vector<DirEntry>> list(const DosPath& dir) = 0;
  virtual Result<std::unique_ptr<DiscFile>> open(const DosPath& path, bool read, bool write) = 0;
  // Creates the file, or truncates the one there. DOS sees the new file at once; the disc
  // may keep the old one until the new one is closed.
  virtual Result<std::unique_ptr<DiscFile>> create(const DosPath& path) = 0;
  virtual uint16_t remove(const DosPath& path) = 0;
  virtual uint16_t make_dir(const DosPath& path) = 0;
  virtual uint16_t remove_dir(const DosPath& path) = 0;
  // Fails with 5 when the target exists.
  virtual uint16_t rename(const DosPath& from, const DosPath& to) = 0;
  virtual uint16_t set_attributes(const DosPath& path, uint8_t attributes) = 0;
  // Disk reset: what has been written reaches the disc under its name, files made afresh
  // included; every file stays open.
  virtual void flush() = 0;
  // A DOS call begins (true) or ends. Within one call a drive may answer a lookup from what
  // the same call has already found, until the drive itself changes something: a change made
  // from outside meanwhile counts as made just after the call. Outside calls, and from the
  // next call on, every lookup looks afresh.
  virtual void dos_call(bool /*begins*/) {}
};

}  // namespace pc
