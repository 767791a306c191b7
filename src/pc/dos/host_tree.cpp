/*
 * Opens host paths beneath one root folder, through openat2 where it works and one component at a
 * time elsewhere. The constructor tries openat2 once and open() follows that answer from then on.
 * stat() goes through open(), so it obeys the same limits. Failures come back as negative errno
 * values.
 */
#include "pc/dos/host_tree.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace pc {

namespace {
long openat2_call(int dirfd, const char* path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  // openat2 refuses a nonzero mode when no file is to be created.
  if (flags & O_CREAT) how.mode = mode;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return syscall(SYS_openat2, dirfd, path, &how, sizeof how);
}
}  // namespace

Fd& Fd::operator=(Fd&& o) noexcept {
  if (this != &o) {
    // What this object held is closed before the new descriptor is taken over, or it would leak.
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

std::string join(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

HostTree::HostTree(const std::string& root, Resolve how)
    : root_(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  if (!root_.valid() || how == Resolve::Walk) return;
  // Kernels before 5.6, and some sandboxes, refuse openat2: walk the path instead.
  const long fd = openat2_call(root_.get(), ".", O_PATH | O_DIRECTORY, 0);
  openat2_ = fd >= 0;
  if (fd >= 0) ::close(static_cast<int>(fd));
}

int HostTree::open(const std::string& rel, int flags, mode_t mode) const {
  const std::string path = rel.empty() ? "." : rel;
  if (!openat2_) return walk(path, flags, mode);
  const long fd = openat2_call(root_.get(), path.c_str(), flags, mode);
  return fd >= 0 ? static_cast<int>(fd) : -errno;
}

// One component at a time, never following a symlink, never taking "..".
int HostTree::walk(const std::string& rel, int flags, mode_t mode) const {
  // A duplicate, so that each step can close the folder it leaves while root_ stays open.
  Fd dir(::fcntl(root_.get(), F_DUPFD_CLOEXEC, 0));
  if (!dir.valid()) return -errno;
  size_t at = 0;
  // For "a/b/c", `a` and `b` are opened as folders, with `at` moving to 2 and then 4, and `c` is
  // opened with the caller's flags.
  for (;;) {
    const size_t slash = rel.find('/', at);
    const std::string part = rel.substr(at, slash == std::string::npos ? slash : slash - at);
    // Refused even where it would stay inside, with the error openat2 gives for leaving the root.
    if (part == "..") return -EXDEV;
    if (slash == std::string::npos) {
      const int fd = ::openat(dir.get(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
      return fd >= 0 ? fd : -errno;
    }
    Fd next(::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return -errno;
    dir = std::move(next);
    at = slash + 1;
  }
}

int HostTree::stat(const std::string& rel, struct stat& st) const {
  Fd fd(open(rel, O_PATH));
  // An invalid Fd still carries the -errno that open() returned.
  if (!fd.valid()) return fd.get();
  return ::fstat(fd.get(), &st) == 0 ? 0 : -errno;
}

}  // namespace pc
