#include "pc/dos/host_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace pc {

namespace {
bool poll_for(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & events);
}

// Linux's /dev/null, under whatever name it is reached.
bool is_null_device(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;
}
}  // namespace

bool HostPort::bind(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return false;
    Fd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return false;
    if (is_null_device(st)) {
      fd_ = Fd();
      kind_ = Kind::Null;
    } else {
      fd_ = std::move(fd);
      kind_ = Kind::Device;
    }
  } else {
    // The file is made when the first byte arrives, so an unused printer leaves none.
    fd_ = Fd();
    kind_ = Kind::File;
  }
  path_ = path;
  return true;
}

bool HostPort::open_file() {
  if (!fd_.valid())
    fd_ = Fd(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
  return fd_.valid();
}

Result<uint32_t> HostPort::read(std::span<uint8_t> out) {
  if (kind_ != Kind::Device) return 0u;
  const ssize_t n = ::read(fd_.get(), out.data(), out.size());
  return n > 0 ? static_cast<uint32_t>(n) : 0u;
}

Result<uint32_t> HostPort::write(uint16_t, std::span<const uint8_t> in) {
  if (kind_ == Kind::Unconnected || kind_ == Kind::Null) return static_cast<uint32_t>(in.size());
  if (kind_ == Kind::File && !open_file()) return Result<uint32_t>::fail(dos_error::kAccessDenied);
  size_t done = 0;
  while (done < in.size()) {
    const ssize_t n = ::write(fd_.get(), in.data() + done, in.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a device that takes no more: the short count tells
    done += size_t(n);
  }
  return static_cast<uint32_t>(done);
}

bool HostPort::input_ready() {
  if (kind_ == Kind::Null) return true;  // at its end, as a read then finds
  return kind_ == Kind::Device && poll_for(fd_.get(), POLLIN);
}

bool HostPort::output_ready() {
  if (kind_ == Kind::File || kind_ == Kind::Null) return true;
  return kind_ == Kind::Device && poll_for(fd_.get(), POLLOUT);
}

}  // namespace pc
