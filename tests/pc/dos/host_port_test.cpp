// AUX and PRN on the host's files and devices: what each says about being ready and what
// it takes and gives, against what the host itself says of the same file or device.
#include "pc/dos/host_port.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>

#include "pc/dos/dos_fixture.h"

namespace pc::testing {
namespace {

struct HostSays {
  bool input_ready, output_ready;
  ssize_t read;
};

HostSays host_says(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY);
  pollfd p{fd, POLLIN | POLLOUT, 0};
  const bool polled = ::poll(&p, 1, 0) == 1;
  std::array<uint8_t, 4> buf{};
  const ssize_t n = ::read(fd, buf.data(), buf.size());
  ::close(fd);
  return {polled && (p.revents & POLLIN), polled && (p.revents & POLLOUT), n < 0 ? 0 : n};
}

TEST(HostPortTest, ADeviceAnswersAsTheHostDoesAndTakesEveryByteSent) {
  TempDir dir;
  // The null device, also by another name, and a device beside it that always has input.
  const std::string other_name = (dir.path / "null").string();
  ASSERT_EQ(symlink("/dev/null", other_name.c_str()), 0);
  for (const std::string& path : {std::string("/dev/null"), other_name, std::string("/dev/zero")}) {
    const HostSays host = host_says(path);
    HostPort port;
    ASSERT_TRUE(port.bind(path)) << path;
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(port.input_ready(), host.input_ready) << path;
      EXPECT_EQ(port.output_ready(), host.output_ready) << path;
      std::array<uint8_t, 4> buf{};
      EXPECT_EQ(port.read(buf).value, static_cast<uint32_t>(host.read)) << path;
      const std::array<uint8_t, 3> bytes = {'a', 0, 'b'};
      EXPECT_EQ(port.write(4, bytes).value, 3u) << path;
    }
  }
}

}  // namespace
}  // namespace pc::testing
