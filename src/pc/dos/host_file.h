// An open regular file of a host folder, by its descriptor. Reads and writes go to the
// positions DOS gives; a full disc is a short count, as DOS reports it.
#pragma once

#include "pc/dos/drive.h"
#include "pc/dos/host_tree.h"

namespace pc {

class HostFile : public DiscFile {
 public:
  explicit HostFile(Fd fd) : fd_(std::move(fd)) {}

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
};

// The DOS code for a failed host call.
uint16_t dos_error_of(int e);

}  // namespace pc
