// A drive on a host folder. DOS names are matched case-insensitively against the host's;
// entries whose names are not 8.3 names, and anything that is neither a regular file nor a
// folder, are invisible; new entries get upper-case names. A file that create() makes afresh
// is written beside its name and put in place when it is closed (host_replacement.h); a
// symlink, or a file with other hard links, is rewritten where it is, so the links hold.
#pragma once

#include <string>

#include "pc/dos/drive.h"
#include "pc/dos/host_file.h"
#include "pc/dos/host_names.h"
#include "pc/dos/host_replacement.h"
#include "pc/dos/host_tree.h"

namespace pc {

class HostDrive final : public Drive {
 public:
  explicit HostDrive(const std::string& root, HostTree::Resolve how = HostTree::Resolve::Auto,
                     FolderNames::Now now = {});
  bool valid() const { return tree_.valid(); }

  Result<DirEntry> stat(const DosPath& path) override;
  Result<std::vector<DirEntry>> list(const DosPath& dir) override;
  Result<std::unique_ptr<DiscFile>> open(const DosPath& path, bool read, bool write) override;
  Result<std::unique_ptr<DiscFile>> create(const DosPath& path) override;
  uint16_t remove(const DosPath& path) override;
  uint16_t make_dir(const DosPath& path) override;
  uint16_t remove_dir(const DosPath& path) override;
  uint16_t rename(const DosPath& from, const DosPath& to) override;
  uint16_t set_attributes(const DosPath& path, uint8_t attributes) override;
  void flush() override;
  void dos_call(bool begins) override;

 private:
  struct HostEntry {
    std::string host;  // the name on the host
    DirEntry entry;
    bool linked = false;                       // a symlink, or one of several hard links
    std::shared_ptr<Replacement> replacement;  // a file being made afresh, seen in its place
  };
  // Where a path's last component would live: the host folder of its parent, and the
  // entry itself when it exists.
  struct Place {
    std::string dir;
    std::optional<HostEntry> entry;
    std::string host() const { return join(dir, entry->host); }
  };
  // The entry `host` in the folder open as dir_fd (host folder `dir`), when it is visible.
  std::optional<HostEntry> visible(int dir_fd, const std::string& dir, const std::string& host,
                                   const FcbName& name) const;
  // The visible entries of a folder by DOS name, or only those named `only`.
  Result<std::vector<HostEntry>> scan(int dir_fd, const std::string& dir, const FcbName* only);
  // The entry a DOS name finds in a host folder, if any.
  Result<std::optional<HostEntry>> find(const std::string& dir, const FcbName& name);
  Result<std::string> host_dir(const DosPath& path, size_t levels);
  Result<Place> place(const DosPath& path);
  Result<std::unique_ptr<DiscFile>> open_host(const std::string& rel, int flags);
  Result<std::unique_ptr<DiscFile>> replace(const Place& p, const FcbName& name);
  // The drive changed the folder open as `dir`: what was kept of its names goes.
  uint16_t changed(int dir, uint16_t rc);
  // The drive changes an entry: what this call has found goes (with any file being made
  // afresh that it holds on to).
  void touched();

  // The last place this DOS call looked up. DOS checks an entry and then asks for the change
  // the check allows, so the second lookup of the same path in one call is answered from the
  // first, as long as neither the drive nor a file of it has changed anything since. Assigned
  // in place, so that remembering it allocates nothing once its buffers have grown.
  struct Looked {
    DosPath path;
    Place place;
    uint64_t changes = 0;  // names_->changes() when it was found
  };
  Looked looked_;
  bool looked_valid_ = false;
  bool in_call_ = false;

  HostTree tree_;
  std::shared_ptr<Replacements> replacements_ = std::make_shared<Replacements>();
  std::shared_ptr<FolderNames> names_;
  std::shared_ptr<OpenStamps> stamps_ = std::make_shared<OpenStamps>();
};

}  // namespace pc
