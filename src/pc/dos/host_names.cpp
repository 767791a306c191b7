/*
 * Answers which DOS-reachable names a folder holds, from memory while its stat is unchanged and
 * from the kernel otherwise. FolderNames::of() takes the time, then the stat, and tries kept_ and
 * the call's own listing before read() fills fresh_. settled() then decides whether the result
 * joins kept_, lasts for the call or stays in fresh_. The listing handed out points into one of
 * these stores, so a later of() or forget() can pull it away.
 */
#include "pc/dos/host_names.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pc {

namespace {

int64_t ns(const timespec& t) {
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

bool same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_nlink == b.st_nlink && ns(a.st_mtim) == ns(b.st_mtim) &&
         ns(a.st_ctim) == ns(b.st_ctim);
}

timespec real_now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

}  // namespace

// With `before` at 10 s the limit is 8 s: a time of exactly 8 s passes, one a nanosecond later
// does not, and both times must pass.
bool settled(const struct stat& st, timespec before) {
  const int64_t limit = ns(before) - FolderNames::kSettledNs;
  return ns(st.st_mtim) <= limit && ns(st.st_ctim) <= limit;
}

FolderNames::FolderNames(Now now) : now_(now ? std::move(now) : Now(real_now)) {}

Result<FolderNames::Listing> FolderNames::of(int dir) {
  using R = Result<Listing>;
  // The time before the stat: whatever changes the folder after it is stamped later.
  const timespec before = now_();
  struct stat st;
  if (::fstat(dir, &st) != 0) return R::fail(dos_error::kPathNotFound);
  const FolderId id{st.st_dev, st.st_ino};
  const auto it =
      std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return same_folder(k, id); });
  if (it != kept_.end()) {
    if (same(it->st, st)) return Listing{id, &it->names, true, it->temporaries};
    // The folder changed since; its old entry goes first, so that no folder has two.
    kept_.erase(it);
  }
  if (call_valid_ && same_folder(call_, id) && same(call_.st, st))
    return Listing{id, &call_.names, true, call_.temporaries};
  const auto temporaries = read(dir, fresh_);
  if (!temporaries.ok()) return R::fail(temporaries.error);
  if (!settled(st, before)) {
    if (!in_call_) return Listing{id, &fresh_, false, temporaries.value};
    call_.st = st;
    call_.names.swap(fresh_);
    call_.temporaries = temporaries.value;
    call_valid_ = true;
    return Listing{id, &call_.names, false, temporaries.value};
  }
  // Hits do not move an entry, so the front is the listing read longest ago, not the one least
  // used.
  if (kept_.size() == kFolders) kept_.erase(kept_.begin());
  kept_.push_back(Kept{st, fresh_, temporaries.value});
  return Listing{id, &kept_.back().names, false, temporaries.value};
}

void FolderNames::forget(const FolderId& folder) {
  // Counted even when nothing was kept of the folder.
  ++changes_;
  std::erase_if(kept_, [&](const Kept& k) { return same_folder(k, folder); });
  if (same_folder(call_, folder)) call_valid_ = false;
}

void FolderNames::hold(bool in_call) {
  in_call_ = in_call;
  call_valid_ = false;
}

// The folder's entries straight from the kernel into one buffer kept for every listing.
Result<size_t> FolderNames::read(int dir, std::vector<HostName>& out) {
  using R = Result<size_t>;
  out.clear();
  buffer_.resize(8192);
  size_t temporaries = 0;
  // The descriptor's position stays where the last listing ended, so each one rewinds.
  if (::lseek(dir, 0, SEEK_SET) != 0) return R::fail(dos_error::kPathNotFound);
  for (;;) {
    const ssize_t n = ::getdents64(dir, buffer_.data(), buffer_.size());
    if (n < 0) return R::fail(dos_error::kPathNotFound);
    if (n == 0) return temporaries;
    for (ssize_t at = 0; at < n;) {
      dirent64 e;
      const char* record = buffer_.data() + at;
      // Only the fixed head is copied: a record is often shorter than a whole dirent64.
      std::memcpy(&e, record, offsetof(dirent64, d_name));
      at += e.d_reclen;
      const std::string_view name = record + offsetof(dirent64, d_name);
      if (const auto dos = host_to_dos(name))
        out.push_back(HostName{std::string(name), *dos});
      else
        temporaries += is_temporary(name);
    }
  }
}

}  // namespace pc
