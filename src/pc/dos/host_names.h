// The names a host folder holds, read with one listing. A folder's names are kept, names
// only, while its stat identity (device, inode, size, link count, and modification and
// change times to the nanosecond) stays as it was when they were read, and only when both
// times were already older than kSettled by then: a change made later gets a later time
// even from a clock as coarse as a FAT disc's, so it always shows in the identity, while a
// change in the same tick as the listing could not. Within one DOS call (hold()), the last
// names read that could not be kept are kept to the call's end, still only while the
// identity stays: a change from outside in the middle of a call counts as made just after
// it. Attributes, sizes and dates are never kept; the drive forgets a folder's names
// whenever it changes the folder itself.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/errors.h"
#include "pc/dos/host_replacement.h"
#include "pc/dos/names.h"

namespace pc {

// A name a DOS name reaches. Other names are not kept, so that a listing holds only names
// short enough to need no memory of their own.
struct HostName {
  std::string host;
  FcbName dos;
};

class FolderNames {
 public:
  // The real time, by the host's clock that stamps its files.
  using Now = std::function<timespec()>;
  static constexpr int64_t kSettledNs = 2'000'000'000;
  static constexpr size_t kFolders = 32;

  explicit FolderNames(Now now = {});

  struct Listing {
    FolderId folder;
    const std::vector<HostName>* names = nullptr;  // valid until the next call
    bool kept = false;                             // as read before, not read again
    size_t temporaries = 0;  // files being made afresh in the folder, or left so
  };
  // The names in the folder open as `dir` (without "." and "..").
  Result<Listing> of(int dir);
  // The folder changed: its names are read again.
  void forget(const FolderId& folder);
  // A DOS call begins (true) or ends; at its end what only the call could keep goes.
  void hold(bool in_call);
  // How many times a folder has been forgotten: what was found before a change is stale.
  uint64_t changes() const { return changes_; }

 private:
  struct Kept {
    struct stat st;
    std::vector<HostName> names;
    size_t temporaries;
  };
  // Fills `out` and counts the temporaries among the names left out.
  Result<size_t> read(int dir, std::vector<HostName>& out);
  static bool same_folder(const Kept& k, const FolderId& id) {
    return k.st.st_dev == id.dev && k.st.st_ino == id.ino;
  }

  Now now_;
  std::vector<Kept> kept_;
  // The listing the current DOS call read last, when it could not be kept for longer: its
  // buffer trades places with fresh_, so that holding it allocates nothing.
  Kept call_{};
  bool call_valid_ = false;
  bool in_call_ = false;
  uint64_t changes_ = 0;
  std::vector<HostName> fresh_;
  std::vector<char> buffer_;
};

// Whether names read at `before` from a folder of this stat may be kept.
bool settled(const struct stat& st, timespec before);

}  // namespace pc
