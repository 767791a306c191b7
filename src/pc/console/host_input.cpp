/*
 * Polls a host descriptor for a bounded time before reading it, and supplies monotonic time.
 */
#include "pc/console/host_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace pc {

ReadResult read_host(int fd, uint64_t ns, std::string& out, size_t limit) {
  // A zero-length read would return 0 and pass for the end of the input.
  if (limit == 0) return ReadResult::Nothing;
  pollfd p{fd, POLLIN, 0};
  // Rounds up, so 1 ns waits 1 ms instead of not at all. The cap of 1000 ms means Nothing can come
  // back before `ns` has passed.
  const int ms = static_cast<int>(std::min<uint64_t>((ns + 999999) / 1000000, 1000));
  const int n = ::poll(&p, 1, ms);
  if (n < 0) return errno == EINTR ? ReadResult::Nothing : ReadResult::Ended;
  if (n == 0) return ReadResult::Nothing;
  if (p.revents & POLLNVAL) return ReadResult::Ended;
  char buf[4096];
  const ssize_t got = ::read(fd, buf, std::min(sizeof buf, limit));
  if (got > 0) {
    out.append(buf, static_cast<size_t>(got));
    return ReadResult::Data;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::Nothing;
  return ReadResult::Ended;
}

uint64_t host_now_ns() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace pc
