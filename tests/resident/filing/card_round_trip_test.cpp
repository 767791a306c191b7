// Files saved by a program on the emulated card and loaded back by it, through the client
// interrupt, the serve loop and the filing calls: FILES.AXE checks what it gets back, logs
// every check to FILES.LOG and returns the number that failed.
#include <gtest/gtest.h>

#include "resident/core/armint.h"
#include "resident/filing/open_files.h"
#include "resident/support/card_fixture.h"

namespace resident {
namespace {

struct CardRoundTrip : testing::CardFixture {
  // FILES.AXE run as a client runs a program: typed at the supervisor, served until it exits.
  std::string run_files(const std::string& command) {
    install_program(COPRO_FILES_BINARY, "FILES.AXE");
    EXPECT_EQ(call(client::ZEMBRIN).ax, kArmOk) << console->err;
    EXPECT_EQ(call(client::ARMRUN, command + "!M").ax, kArmOk) << console->err;
    return host_read("FILES.LOG");
  }
  static size_t lines(const std::string& log, std::string_view start) {
    size_t n = 0;
    for (size_t at = 0; at < log.size(); at = log.find('\n', at) + 1)
      if (log.compare(at, start.size(), start) == 0) ++n;
    return n;
  }
  // The bytes FILES.AXE fills a buffer with for a seed.
  static std::string pattern(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
      seed = seed * 1103515245u + 12345u;
      c = static_cast<char>(seed >> 16);
    }
    return s;
  }
};

TEST_F(CardRoundTrip, FilesComeBackAsTheyWereSavedAndBadRequestsRaiseTheirErrors) {
  const std::string log = run_files("FILES");
  EXPECT_EQ(lines(log, "FAIL"), 0u) << log;
  EXPECT_EQ(lines(log, "ok"), 39u) << log;
  EXPECT_EQ(card.os().return_code(), 0u);
  EXPECT_EQ(host_read("PROG.AXH"), "ARM-PC_header_(    9000,    9010)\n\r" + pattern(3000, 1));
  EXPECT_EQ(host_read("PLAIN.DAT"), pattern(3000, 2));
  EXPECT_EQ(host_read("EMPTY"), "");
  // Every file the program opened it closed again, bad requests or not.
  for (uint16_t h = 1; h < kAdfsFiles; ++h) EXPECT_TRUE(bad_adfs_handle(z, h)) << h;
}

TEST_F(CardRoundTrip, ASixteenMebibyteFile) {
  const std::string log = run_files("FILES BIG");
  EXPECT_EQ(lines(log, "FAIL"), 0u) << log;
  EXPECT_EQ(lines(log, "ok"), 3u) << log;
  EXPECT_EQ(std::filesystem::file_size(host("BIG.AXH")), 35u + (16u << 20));
}

}  // namespace
}  // namespace resident
