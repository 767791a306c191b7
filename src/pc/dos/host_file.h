// An open regular file of a host folder, by its descriptor. Reads and writes go to the
// positions DOS gives; a full disc is a short count, as DOS reports it.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <vector>

#include "pc/dos/drive.h"
#include "pc/dos/host_tree.h"

namespace pc {

// The dates and times DOS has given the files of a drive open for writing, by host file: what
// the drive shows of them until their last writer closes, whatever times the host gives each
// write. DOS writes a directory entry at create and at close, and at no write between.
class OpenStamps {
 public:
  // A writer opens the file, whose entry now shows `at_open` unless another writer holds it.
  void hold(dev_t dev, ino_t ino, Stamp at_open);
  void release(dev_t dev, ino_t ino);
  // DOS wrote the entry: held, it shows `s` from now on.
  void set(dev_t dev, ino_t ino, Stamp s);
  // The stamp of the file a host stat describes: DOS's while it is held, else the host's.
  Stamp of(const struct stat& st) const;

 private:
  struct Held {
    dev_t dev;
    ino_t ino;
    Stamp stamp;
    int writers;
  };
  Held* find(dev_t dev, ino_t ino);

  std::vector<Held> held_;
};

class HostFile : public DiscFile {
 public:
  // A file without `stamps` reports the host's times; with them, its entry is held as DOS
  // wrote it for as long as this handle, a `writer`, is open.
  explicit HostFile(Fd fd, std::shared_ptr<OpenStamps> stamps = nullptr, bool writer = false);
  ~HostFile() override;

  Result<uint32_t> read(uint32_t pos, std::span<uint8_t> out) override;
  Result<uint32_t> write(uint32_t pos, std::span<const uint8_t> in) override;
  uint16_t truncate(uint32_t size) override;
  Result<uint32_t> size() override;
  Result<Stamp> stamp() override;
  uint16_t set_stamp(Stamp s) override;
  uint16_t set_read_only() override;
  uint16_t close(bool) override { return dos_error::kNone; }

 protected:
  int fd() const { return fd_.get(); }

 private:
  Fd fd_;
  std::shared_ptr<OpenStamps> stamps_;
  bool writer_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// The DOS code for a failed host call.
uint16_t dos_error_of(int e);

}  // namespace pc
