/*
 * Reads, writes and stamps one open host file, and turns host errors into DOS codes. Positions
 * come with each call, so the object keeps no file pointer. Files open for writing share an
 * OpenStamps, which holds the stamp a file had when its first writer opened it; host writes
 * therefore do not alter the date DOS sees until set_stamp() does. The hold ends with the last
 * writer, and the host's modification time counts again.
 */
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
    // Everything else, such as EACCES, EEXIST or EROFS, is reported as access denied.
    default:
      return kAccessDenied;
  }
}

OpenStamps::Held* OpenStamps::find(dev_t dev, ino_t ino) {
  for (Held& h : held_)
    if (h.dev == dev && h.ino == ino) return &h;
  return nullptr;
}

// A further writer only raises the count: the stamp already held stays, and at_open is ignored.
void OpenStamps::hold(dev_t dev, ino_t ino, Stamp at_open) {
  if (Held* h = find(dev, ino))
    ++h->writers;
  else
    held_.push_back(Held{dev, ino, at_open, 1});
}

void OpenStamps::release(dev_t dev, ino_t ino) {
  if (Held* h = find(dev, ino); h && --h->writers == 0)
    std::erase_if(held_, [](const Held& x) { return x.writers == 0; });
}

// Without a writer nothing is held, and the call does nothing.
void OpenStamps::set(dev_t dev, ino_t ino, Stamp s) {
  if (Held* h = find(dev, ino)) h->stamp = s;
}

Stamp OpenStamps::of(const struct stat& st) const {
  for (const Held& h : held_)
    if (h.dev == st.st_dev && h.ino == st.st_ino) return h.stamp;
  return stamp_from_time(st.st_mtime);
}

HostFile::HostFile(Fd fd, std::shared_ptr<OpenStamps> stamps, bool writer)
    : fd_(std::move(fd)), stamps_(std::move(stamps)), writer_(writer) {
  struct stat st;
  if (!stamps_ || ::fstat(fd_.get(), &st) != 0) {
    // Without the file's identity nothing can be held; dropping stamps_ also keeps the destructor
    // from releasing a hold never taken.
    stamps_.reset();
    return;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  if (writer_) stamps_->hold(dev_, ino_, stamps_->of(st));
}

HostFile::~HostFile() {
  if (stamps_ && writer_) stamps_->release(dev_, ino_);
}

Result<uint32_t> HostFile::read(uint32_t pos, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_.get(), out.data() + done, out.size() - done, pos + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Result<uint32_t>::fail(kAccessDenied);
    // End of file gives a short count, or zero, and not an error.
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
      // An error after some bytes were written returns their count: 4096 bytes with room for 1024
      // give 1024. A disc full from the start gives 0 as a success.
      if (done == 0 && errno != ENOSPC && errno != EFBIG)
        return Result<uint32_t>::fail(kAccessDenied);
      break;
    }
    done += size_t(n);
  }
  return static_cast<uint32_t>(done);
}

// A size beyond the end extends the file with zero bytes.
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
  return stamps_ ? stamps_->of(st) : stamp_from_time(st.st_mtime);
}

uint16_t HostFile::set_stamp(Stamp s) {
  // The access time is left as it is. The held stamp follows only once the host has taken the new
  // time, so the two cannot part on a failure.
  const struct timespec t[2] = {{0, UTIME_OMIT}, {time_from_stamp(s), 0}};
  if (::futimens(fd_.get(), t) != 0) return dos_error_of(errno);
  if (stamps_) stamps_->set(dev_, ino_, s);
  return kNone;
}

uint16_t HostFile::set_read_only() {
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) return kAccessDenied;
  // Descriptors already open for writing keep working after the write bits are cleared.
  return ::fchmod(fd_.get(), st.st_mode & 07555) == 0 ? kNone : dos_error_of(errno);
}

}  // namespace pc
