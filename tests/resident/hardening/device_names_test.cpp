// Names DOS gives to its devices, used as files by the coprocessor. A whole file's call
// (OSFILE: save, load, create; and so *SAVE and *LOAD) is refused before a byte moves, since a
// device has no length, addresses or attributes; asking for a device's catalogue entry finds
// none; a stream (OSFIND) opens the device and works as it.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "resident/hardening/hostile_fixture.h"

namespace resident {
namespace {

class DeviceNames : public testing::HostileFixture {
 protected:
  void SetUp() override {
    HostileFixture::SetUp();
    ASSERT_TRUE(pc.dos().prn().bind((c_drive.path() / "printer.out").string()));
    ASSERT_TRUE(pc.dos().aux().bind((c_drive.path() / "serial.out").string()));
  }
  static V with_name(V request, const std::string& name) {
    request.insert(request.end(), name.begin(), name.end());
    request.push_back('\r');
    return request;
  }
  // OSFILE with load and execution address 8000h and 16 bytes from 8000h.
  V osfile(uint8_t a, const std::string& name) {
    V request =
        with_name({FILENO, 0, 0, 0x80, 0x10, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0}, name);
    request.push_back(a);
    return serve(request);
  }
  std::string host_text(const std::string& name) {
    std::ifstream in(c_drive.path() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // What reached the devices: the printer, the serial line and the screen.
  std::string devices() {
    return host_text("printer.out") + host_text("serial.out") + console->out;
  }
};

TEST_F(DeviceNames, WholeFileCallsAreRefusedBeforeAnythingMovesAndStreamsWorkAsTheDevice) {
  struct Call {
    uint8_t a;
    int error;  // raised on the coprocessor
  };
  const Call whole_file[] = {
      {0x00, 204},  // save: "Bad name"
      {0xFF, 204},  // load
      {0x07, 204},  // create
      {0x05, 214},  // read catalogue information: "Not found"
      {0x06, 214},  // delete
  };
  for (const std::string device : {"PRN", "CON", "NUL", "AUX", "LPT1.TXT", "COM1.AXH"}) {
    for (const Call& c : whole_file) {
      const V reply = osfile(c.a, device);
      ASSERT_GE(reply.size(), 17u) << device << " " << int(c.a);
      EXPECT_EQ(reply[0], 0) << device << " " << int(c.a);  // no object
      EXPECT_EQ(raised(), c.error) << device << " " << int(c.a);
      EXPECT_EQ(devices(), "") << device << " " << int(c.a);
    }
    still_serves();
  }

  // A stream on a device: what is put goes to the device, nothing is raised.
  struct Stream {
    std::string device, reached;
  };
  for (const Stream& s :
       {Stream{"PRN", "printer.out"}, Stream{"AUX", "serial.out"}, Stream{"NUL", ""}}) {
    const V opened = serve(with_name({FINDNO, 0x80}, s.device));
    ASSERT_EQ(opened.size(), 1u);
    const uint8_t h = opened[0];
    ASSERT_NE(h, 0) << s.device;
    EXPECT_EQ(serve({BPUTNO, h, 'x'}), V{0x00});
    EXPECT_EQ(raised(), -1);
    serve({FINDNO, 0, h});
    EXPECT_EQ(raised(), -1) << s.device;
    if (!s.reached.empty()) {
      EXPECT_EQ(host_text(s.reached), "x") << s.device;
    }
    std::filesystem::remove(c_drive.path() / "printer.out");
    std::filesystem::remove(c_drive.path() / "serial.out");
    ASSERT_TRUE(pc.dos().prn().bind((c_drive.path() / "printer.out").string()));
    ASSERT_TRUE(pc.dos().aux().bind((c_drive.path() / "serial.out").string()));
  }
}

}  // namespace
}  // namespace resident
