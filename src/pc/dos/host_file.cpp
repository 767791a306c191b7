#include "pc/dos/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/dos/stamp.h"

namespace pc {

using namespace dos_error;

uint16_t dos_error_of(int e) {
  switch (e) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case EXDEV:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      return kAccessDenied;
  }
}

Result<uint32_t> HostFile::read(uint32_t pos, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_.get(), out.data() + done, out.size() - done, pos + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Result<uint32_t>::fail(kAccessDenied);
    if (n == 0) break;
    done += size_t(n);
  }
  return static_cast<uint32_t>(done);
}

Result<uint32_t> HostFile::write(uint32_t pos, std::span<const uint8_t> in) {
  size_t done = 0;
  while (done < in.size()) {
    const ssize_t n = ::pwrite(fd_.get(), in.data() + done, in.size() - done, pos + done);
    if (n < 0 && errno == EINTR) continue;
    // A full disc is a short count, as DOS reports it.
    if (n <= 0) {
      if (done == 0 && errno != ENOSPC && errno != EFBIG)
        return Result<uint32_t>::fail(kAccessDenied);
      break;
    }
    done += size_t(n);
  }
  return static_cast<uint32_t>(done);
}

uint16_t HostFile::truncate(uint32_t size) {
  return ::ftruncate(fd_.get(), size) == 0 ? kNone : dos_error_of(errno);
}

Result<uint32_t> HostFile::size() {
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) return Result<uint32_t>::fail(kAccessDenied);
  return static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
}

Result<Stamp> HostFile::stamp() {
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) return Result<Stamp>::fail(kAccessDenied);
  return stamp_from_time(st.st_mtime);
}

uint16_t HostFile::set_stamp(Stamp s) {
  const struct timespec t[2] = {{0, UTIME_OMIT}, {time_from_stamp(s), 0}};
  return ::futimens(fd_.get(), t) == 0 ? kNone : dos_error_of(errno);
}

uint16_t HostFile::set_read_only() {
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) return kAccessDenied;
  return ::fchmod(fd_.get(), st.st_mode & 07555) == 0 ? kNone : dos_error_of(errno);
}

}  // namespace pc
