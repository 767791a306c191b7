// Reading the host's input without blocking the machine longer than it allows.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

enum class ReadResult { Data, Nothing, Ended };

// Waits up to `ns` for `fd` to be readable and appends what can be read (at most `limit`).
ReadResult read_host(int fd, uint64_t ns, std::string& out, size_t limit);

// Host monotonic time in nanoseconds.
uint64_t host_now_ns();

}  // namespace pc
