#include "resident/display/messages.h"
#include "resident/filing/filing_fixture.h"

namespace resident {
namespace {

// In standard I/O mode the spool file gets its own copy of every message.
struct SpoolCopyTest : testing::FilingFixture {
  void spool_to(const std::string& name) {
    uint16_t h = 0;
    ASSERT_EQ(adfs_mk_trunc(z, name, kModeWrite, 0, 0, h), 0);
    z.output.spool_handle = h;
    z.core.using_stdio = 1;
  }
  void end_spool() {
    adfs_close(z, z.output.spool_handle);
    z.output.spool_handle = 0;
  }
};

TEST_F(SpoolCopyTest, MessagesAreCopiedWithTheirLineEnds) {
  spool_to("LOG");
  output_strings(z, "one %d\n", 1);
  output_error_string(z, "two\n");
  output_string(z, "");
  z.output.output_stream = 0x10;  // spool file not written
  output_string(z, "hidden\n");
  z.output.output_stream = 0;
  end_spool();
  EXPECT_EQ(host_read("LOG"), "one 1\nVantrel: two\n");
  EXPECT_EQ(console->out, "one 1\nhidden\n");
  EXPECT_EQ(console->err, "Vantrel: two\n");
}

TEST_F(SpoolCopyTest, AFailedWriteEndsTheSpoolSilently) {
  spool_to("LOG");
  adfs_close(z, z.output.spool_handle);  // the handle no longer names a file
  output_string(z, "text\n");
  EXPECT_EQ(z.output.spool_handle, 0);
  EXPECT_EQ(console->out, "text\n");
  EXPECT_EQ(console->err, "");
}

}  // namespace
}  // namespace resident
