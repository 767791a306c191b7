// A host folder that every access stays beneath: the root of a drive. Paths given here
// are host names relative to the root, joined with '/'; symlinks resolve only while they
// stay inside (openat2 with RESOLVE_BENEATH), or are not followed at all where the kernel
// lacks it.
#pragma once

#include <sys/stat.h>

#include <string>

namespace pc {

// Owns a file descriptor; closes it when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept;
  ~Fd();
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_ = -1;
};

class HostTree {
 public:
  enum class Resolve { Auto, Walk };
  // Fails (valid() false) when `root` is not a folder that can be opened.
  explicit HostTree(const std::string& root, Resolve how = Resolve::Auto);

  bool valid() const { return root_.valid(); }
  // The root itself, held open as a path: for looking at the names it holds.
  int root() const { return root_.get(); }
  // Opens `rel` beneath the root; -errno on failure. An empty path is the root itself.
  int open(const std::string& rel, int flags, mode_t mode = 0) const;
  // stat() of what `rel` names, through symlinks that stay inside; -errno on failure.
  int stat(const std::string& rel, struct stat& st) const;

 private:
  int walk(const std::string& rel, int flags, mode_t mode) const;

  Fd root_;
  bool openat2_ = false;
};

// "a/b" + "c" = "a/b/c"; "" + "c" = "c".
std::string join(const std::string& dir, const std::string& name);

}  // namespace pc
