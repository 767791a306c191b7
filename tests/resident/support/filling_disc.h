// A disc that fills up: a host folder drive with `room` bytes left, after which writes come
// back short, as DOS answers on a full disc. `before_write` runs before every write, for a
// test that stops the process in the middle of one.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "pc/dos/drive.h"
#include "pc/dos/host_drive.h"

namespace resident::testing {

// A file on a disc with `room` bytes left: a write past them comes back short, as DOS
// answers on a full disc.
class FillingFile : public pc::DiscFile {
 public:
  FillingFile(std::unique_ptr<pc::DiscFile> f, size_t& room, const std::function<void()>& before)
      : f_(std::move(f)), room_(room), before_(before) {}
  pc::Result<uint32_t> read(uint32_t pos, std::span<uint8_t> out) override {
    return f_->read(pos, out);
  }
  pc::Result<uint32_t> write(uint32_t pos, std::span<const uint8_t> in) override {
    if (before_) before_();
    const auto r = f_->write(pos, in.first(std::min(in.size(), room_)));
    if (r.ok()) room_ -= r.value;
    return r;
  }
  uint16_t truncate(uint32_t size) override { return f_->truncate(size); }
  pc::Result<uint32_t> size() override { return f_->size(); }
  pc::Result<pc::Stamp> stamp() override { return f_->stamp(); }
  uint16_t set_stamp(pc::Stamp s) override { return f_->set_stamp(s); }
  uint16_t set_read_only() override { return f_->set_read_only(); }
  uint16_t close(bool keep) override { return f_->close(keep); }

 private:
  std::unique_ptr<pc::DiscFile> f_;
  size_t& room_;
  const std::function<void()>& before_;
};

class FillingDisc : public pc::Drive {
 public:
  FillingDisc(const std::string& root, size_t room) : d_(root), room_(room) {}
  std::function<void()> before_write;

  pc::Result<pc::DirEntry> stat(const pc::DosPath& p) override { return d_.stat(p); }
  pc::Result<std::vector<pc::DirEntry>> list(const pc::DosPath& p) override { return d_.list(p); }
  pc::Result<std::unique_ptr<pc::DiscFile>> open(const pc::DosPath& p, bool read,
                                                 bool write) override {
    return filling(d_.open(p, read, write));
  }
  pc::Result<std::unique_ptr<pc::DiscFile>> create(const pc::DosPath& p) override {
    return filling(d_.create(p));
  }
  uint16_t remove(const pc::DosPath& p) override { return d_.remove(p); }
  uint16_t make_dir(const pc::DosPath& p) override { return d_.make_dir(p); }
  uint16_t remove_dir(const pc::DosPath& p) override { return d_.remove_dir(p); }
  uint16_t rename(const pc::DosPath& a, const pc::DosPath& b) override { return d_.rename(a, b); }
  uint16_t set_attributes(const pc::DosPath& p, uint8_t a) override {
    return d_.set_attributes(p, a);
  }
  void flush() override { d_.flush(); }

 private:
  pc::Result<std::unique_ptr<pc::DiscFile>> filling(pc::Result<std::unique_ptr<pc::DiscFile>> f) {
    if (!f.ok()) return f;
    return std::unique_ptr<pc::DiscFile>(new FillingFile(std::move(f.value), room_, before_write));
  }
  pc::HostDrive d_;
  size_t room_;
};

}  // namespace resident::testing
