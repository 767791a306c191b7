// A file made afresh on a host folder is written beside its name, under a host name DOS
// cannot see, and takes the name in one rename when its last writer closes it. DOS sees it
// under its name at once; the disc keeps the old file (or none) until then, so a failed
// write, a killed process or a machine switched off in the middle of a save leaves the old
// file as it was and a new one absent. A temporary that a killed process left behind is
// swept from its folder the next time a file is made there.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/drive.h"
#include "pc/dos/host_tree.h"

namespace pc {

class FolderNames;
class OpenStamps;
class Replacements;

// A host folder by device and inode, so that a folder renamed meanwhile is still itself.
struct FolderId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FolderId&) const = default;
};

class Replacement : public std::enable_shared_from_this<Replacement> {
 public:
  // Starts one in the open folder `dir` for a DOS name. `replaces` is the host name of the
  // file it is to take the place of, whose permissions it keeps; without one the name must
  // be free on the host. `stray` tells whether the folder may hold temporaries that no
  // replacement of this drive is writing (they are swept);
  // `names` is told of every change made to the folder.
  static Result<std::shared_ptr<Replacement>> start(Fd dir, FolderId folder, const FcbName& name,
                                                    const std::optional<std::string>& replaces,
                                                    bool stray, std::shared_ptr<FolderNames> names);
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  // Dropped unsettled (the machine went without closing it): the temporary goes.
  ~Replacement();

  const FolderId& folder() const { return folder_; }
  const FcbName& name() const { return name_; }
  const std::string& temp() const { return temp_; }
  int fd() const { return file_.get(); }
  // Not yet put in place, dropped or deleted.
  bool pending() const { return !settled_; }

  // A DOS handle on it; a writer's close may settle it.
  Result<std::unique_ptr<DiscFile>> handle(bool writer, std::shared_ptr<OpenStamps> stamps);
  // Created again while open: emptied, and a failed write before forgotten.
  uint16_t restart();
  // Deleted while open: the temporary goes, and the old file with it; handles still open
  // write into nothing.
  uint16_t remove();
  // Disk reset: put in place now, unless a write failed; its handles write on in place.
  void flush();

 private:
  friend class Replacements;
  class File;
  Replacement() = default;
  uint16_t writer_closed(bool keep);
  uint16_t settle();
  uint16_t put_in_place();
  void drop();

  Fd dir_;
  FolderId folder_;
  std::shared_ptr<FolderNames> names_;
  std::shared_ptr<Replacements> registry_;
  FcbName name_{};
  std::optional<std::string> replaces_;
  std::string temp_;
  Fd file_;
  int writers_ = 0;
  bool spoiled_ = false;
  bool settled_ = false;
};

// The replacements a drive has in progress. Each leaves it when it goes, so that nothing of
// one outlives it.
class Replacements : public std::enable_shared_from_this<Replacements> {
 public:
  void add(const std::shared_ptr<Replacement>& r);
  // Whether any is in progress, in any folder.
  bool any() const;
  // How many are in progress in the folder.
  size_t count_in(const FolderId& folder) const;
  std::vector<std::shared_ptr<Replacement>> in(const FolderId& folder);
  void flush();

 private:
  friend class Replacement;
  void remove(const Replacement* r) { std::erase(all_, r); }

  std::vector<Replacement*> all_;
};

FolderId folder_id(int dir);
// Whether a host name is one of a file being made afresh.
bool is_temporary(std::string_view host);
// Removes the temporaries in the open folder `dir` that no live process holds.
void sweep_stray_temporaries(int dir);

}  // namespace pc
