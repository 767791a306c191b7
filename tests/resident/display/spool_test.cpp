// Spooling: every byte the driver gets is copied to the spool file before anything else is
// decided about it.
#include <string>

#include "resident/display/queue.h"
#include "resident/display/vdu.h"
#include "resident/filing/filing_fixture.h"
#include "resident/zembrin.h"

namespace resident {
namespace {

struct SpoolTest : testing::FilingFixture {
  void SetUp() override {
    FilingFixture::SetUp();
    init_queues(z);
    scr_init(z);
    uint16_t h = 0;
    ASSERT_EQ(adfs_mk_trunc(z, "SPOOL", kModeWrite, 0, 0, h), 0);
    z.output.spool_handle = h;
  }
  void put(std::initializer_list<int> bytes) {
    for (int b : bytes) scr_putc(z, b);
  }
};

TEST_F(SpoolTest, HiddenAndSwitchedOffBytesAreSpooledAllTheSame) {
  put({'a', 21, 'b', 12, 27, 6, 'c'});
  z.output.output_stream = 0x10;  // not spooled while bit 4 is set
  put({'x'});
  z.output.output_stream = 0;
  put({28, 0, 24, 79, 0, 'd'});
  // VDU 21 hides b, 12 and 27; the 6 that follows shows again ("d" then lands home).
  EXPECT_EQ(screen_row(0), "dcx");
  const uint16_t h = z.output.spool_handle;
  ASSERT_EQ(adfs_close(z, h), 0);
  EXPECT_EQ(host_read("SPOOL"), std::string("a\x15"
                                            "b\x0c\x1b\x06"
                                            "c\x1c\x00\x18\x4f\x00"
                                            "d",
                                            13));
}

// Text that comes as a run takes no short way past the spool file.
TEST_F(SpoolTest, ARunOfTextIsSpooledByteForByte) {
  const std::string run =
      "ab\x15"
      "cd\x06"
      "ef";
  size_t at = 0;
  scr_put_all(z, 82, [&] { return at < run.size() ? static_cast<uint8_t>(run[at++]) : -1; });
  EXPECT_EQ(screen_row(0), "abef");
  ASSERT_EQ(adfs_close(z, z.output.spool_handle), 0);
  EXPECT_EQ(host_read("SPOOL"), run);
}

TEST_F(SpoolTest, AFailingSpoolWriteEndsSpoolingSilently) {
  ASSERT_EQ(adfs_close(z, z.output.spool_handle), 0);  // the handle no longer writes
  put({'a', 'b'});
  EXPECT_EQ(z.output.spool_handle, 0);
  EXPECT_EQ(screen_row(0), "ab");
  EXPECT_EQ(screen_row(1), "");
}

}  // namespace
}  // namespace resident
