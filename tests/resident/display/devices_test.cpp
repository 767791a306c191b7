#include "resident/display/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "display_fixture.h"
#include "pc/bios/bda.h"
#include "pc/machine.h"
#include "resident/filing/filing_fixture.h"
#include "resident/zembrin.h"

namespace resident {
namespace {

// The printer and the serial line on host files, so that what reaches them can be read back.
struct DevicesTest : testing::DisplayFixture {
  testing::TempFolder folder;
  std::string prn_path = (folder.path() / "prn").string();
  std::string aux_path = (folder.path() / "aux").string();

  void SetUp() override {
    DisplayFixture::SetUp();
    ASSERT_TRUE(pc.dos().prn().bind(prn_path));
    ASSERT_TRUE(pc.dos().aux().bind(aux_path));
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void queue_printer(std::string_view bytes) {
    for (char c : bytes) fill_queue(z, z.devices.lpt_que, static_cast<uint8_t>(c));
  }
};

TEST_F(DevicesTest, EachPollMovesOnePrinterByteTowardsItsDestination) {
  struct Case {
    uint16_t destn, rs232;
    std::string prn, aux;
  };
  for (const Case& c : {Case{kLptSink, 0, "", ""}, Case{kLptParallel, 0, "ab", ""},
                        Case{kLptSerial, 0, "", "ab"}, Case{kLptSerial, 1, "", ""}}) {
    SetUp();
    std::filesystem::remove(prn_path);
    std::filesystem::remove(aux_path);
    z.devices.lpt_destn = c.destn;
    z.output.op_rs232 = c.rs232;
    queue_printer(std::string("a\0b", 3));  // the printer-ignore character is NUL
    io_check(z);
    EXPECT_EQ(z.devices.lpt_que.q_count, 2) << c.destn;
    io_check(z);
    io_check(z);
    EXPECT_EQ(z.devices.lpt_que.q_count, 0) << c.destn;
    EXPECT_EQ(contents(prn_path), c.prn) << c.destn;
    EXPECT_EQ(contents(aux_path), c.aux) << c.destn;
  }
}

TEST_F(DevicesTest, AnUnknownDestinationDrainsNothing) {
  z.devices.lpt_destn = 3;
  queue_printer("x");
  io_check(z);
  EXPECT_EQ(z.devices.lpt_que.q_count, 1);
}

TEST_F(DevicesTest, DevOutFeedsTheStreamsThatAreOnAndDrainsThemOnTheWay) {
  z.output.op_rs232 = 1;
  z.devices.lpt_toggle = 1;
  for (int i = 0; i < 300; ++i) dev_out(z, 'a' + i % 26);
  std::string sent;
  for (int i = 0; i < 300; ++i) sent.push_back(static_cast<char>('a' + i % 26));
  while (z.devices.lpt_que.q_data || z.devices.tx_que.q_data) io_check(z);
  EXPECT_EQ(contents(prn_path), sent);  // nothing dropped, nothing doubled
  EXPECT_EQ(contents(aux_path), sent);
}

TEST_F(DevicesTest, APrinterThatNeverGetsReadyCanBeLeftWithCtrlEsc) {
  pc.dos().prn() = pc::HostPort();  // unconnected: never ready
  z.devices.lpt_toggle = 1;
  for (int i = 0; i < 128; ++i) dev_out(z, 'x');
  EXPECT_EQ(z.devices.lpt_que.q_full, 1);
  pc.bios().keyboard().push(0x01, 0x1B, pc::bda::kCtrl);
  dev_out(z, 'y');  // would wait for ever
  EXPECT_EQ(z.core.exittodos, 1);
  EXPECT_TRUE(pc.bios().keyboard().empty());
  EXPECT_EQ(drain(z.devices.lpt_que), "y");
  for (int i = 0; i < 200; ++i) dev_out(z, 'z');  // on the way out nothing waits again
  EXPECT_LE(z.devices.lpt_que.q_count, 128);
}

// A printer bound to a destination that drains nothing keeps output waiting; a session whose
// input has ended (the console here has no keys to give) cannot press Ctrl+Esc, and the PC
// switches itself off instead of waiting for ever.
TEST_F(DevicesTest, AWaitNoKeyCanEndSwitchesThePcOffOnceTheInputHasEnded) {
  z.devices.lpt_destn = 3;
  z.devices.lpt_toggle = 1;
  for (int i = 0; i < 128; ++i) dev_out(z, 'x');
  ASSERT_EQ(z.devices.lpt_que.q_full, 1);
  try {
    dev_out(z, 'y');
    ADD_FAILURE() << "the wait ended without the PC switching off";
  } catch (const pc::PowerOff& off) {
    EXPECT_TRUE(off.input_ended);
  }
}

TEST_F(DevicesTest, KeysTypedWhileOutputWaitsAreServedAndDoNotEndTheWait) {
  pc.dos().prn() = pc::HostPort();
  z.devices.lpt_toggle = 1;
  for (int i = 0; i < 128; ++i) dev_out(z, 'x');
  pc.bios().keyboard().push(0x01, 0x1B);  // Esc without Ctrl
  pc.bios().keyboard().push(0x1E, 0x01, pc::bda::kCtrl);
  pc.bios().keyboard().push(0x01, 0x1B, pc::bda::kCtrl);
  dev_out(z, 'y');
  EXPECT_EQ(z.core.exittodos, 1);
  EXPECT_TRUE(pc.bios().keyboard().empty());
  EXPECT_EQ(z.oscalls.esc_flag, 1);            // Esc was served as the escape key
  EXPECT_EQ(drain(z.devices.kb_que), "\x01");  // and Ctrl+A typed ahead is kept
}

TEST_F(DevicesTest, SerialInputIsTakenOneByteAPollAndWaitsWhileTheQueueIsFull) {
  const std::string fifo = (folder.path() / "line").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(pc.dos().aux().bind(fifo));
  const int far_end = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(far_end, 0);
  const std::string bytes(130, 'r');
  ASSERT_EQ(write(far_end, bytes.data(), bytes.size()), 130);
  io_check(z);
  EXPECT_EQ(z.devices.rx_que.q_count, 1);
  for (int i = 0; i < 200; ++i) io_check(z);
  EXPECT_EQ(z.devices.rx_que.q_count, 128);
  read_queue(z, z.devices.rx_que);
  io_check(z);
  io_check(z);
  EXPECT_EQ(z.devices.rx_que.q_count, 128);  // one more came in; the last one still waits
  EXPECT_EQ(rx_stat(z), 0xFF);
  close(far_end);
}

TEST_F(DevicesTest, SerialSettingsBecomeTheBiosParameterByte) {
  struct Case {
    uint16_t cr6850, rate;
    uint8_t p;
  };
  for (const Case& c : {Case{0x14, 7, 0xE3}, Case{0x14, 8, 0xE3}, Case{0x00, 0, 0x1E},
                        Case{0x04, 1, 0x0E}, Case{0x1C, 4, 0x8B}, Case{0x10, 3, 0x47},
                        Case{0x18, 5, 0xBB}, Case{0xFC, 2, 0x2B}, Case{0x14, 200, 0xE3}}) {
    z.devices.cr6850 = c.cr6850;
    z.devices.rs_rate = c.rate;
    init_rs232(z);
    EXPECT_EQ(pc.bios().serial().params(0), c.p) << c.cr6850 << " " << c.rate;
  }
}

}  // namespace
}  // namespace resident
