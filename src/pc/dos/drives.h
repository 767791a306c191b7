// The drive letters, the current drive and each drive's current directory, and how a DOS
// path names something on them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/drive.h"

namespace pc {

// What is wrong with a path, before any drive is asked. Each call turns it into its own
// error code.
enum class PathFault { None, Drive, Path, Name, Wildcard };

struct ParsedPath {
  PathFault fault = PathFault::None;
  int drive = 0;
  DosPath path;  // absolute within the drive; empty for the root
};

class Drives {
 public:
  static constexpr int kCount = 26;
  // The longest current directory, so that 47h fits its 64-byte buffer.
  static constexpr size_t kMaxDirText = 63;

  void mount(int drive, std::unique_ptr<Drive> d);
  Drive* get(int drive) const;
  int current() const { return current_; }
  bool set_current(int drive);
  const DosPath& cwd(int drive) const { return cwd_[drive]; }
  void set_cwd(int drive, DosPath dir) { cwd_[drive] = std::move(dir); }
  // Whether `dir` on `drive` is the current directory of any drive.
  bool is_current_dir(int drive, const DosPath& dir) const;
  // Whether `dir` is the current directory of a drive or lies on the way to one.
  bool holds_current_dir(int drive, const DosPath& dir) const;

  // Resolves `.` and `..` (never above the root), the drive prefix and the current
  // directory. Wildcards are accepted in the last component only when `wild` is set.
  ParsedPath parse(std::string_view text, bool wild) const;

  // One DOS call, from its start to its end, for every drive (Drive::dos_call).
  class Call {
   public:
    explicit Call(Drives& d) : d_(d) { d_.dos_call(true); }
    ~Call() { d_.dos_call(false); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    Drives& d_;
  };

 private:
  void dos_call(bool begins);

  std::array<std::unique_ptr<Drive>, kCount> drives_;
  std::vector<Drive*> mounted_;  // the drives there are, for what every call tells them
  std::array<DosPath, kCount> cwd_;
  int current_ = 2;  // C:
};

// "ARM\LIBRARY": a path as 47h gives it, without drive and leading backslash.
std::string path_text(const DosPath& p);
// The length of path_text(p).
size_t path_text_size(const DosPath& p);

}  // namespace pc
