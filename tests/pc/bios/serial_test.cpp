#include "pc/bios/serial.h"

#include "pc/bios/bios_fixture.h"

namespace pc::test {
namespace {

using SerialTest = BiosTest;

TEST_F(SerialTest, SerialSetUpIsRecordedPerPort) {
  Regs r = call(0x14, 0x00E3, 0, 0, 1);  // 9600 baud, no parity, one stop bit, 8 bits
  EXPECT_EQ(r.ah(), 0x60);
  EXPECT_EQ(bios.serial().params(1), 0xE3);
  EXPECT_EQ(bios.serial().params(0), std::nullopt);
  r = call(0x14, 0x00E3, 0, 0, 4);
  EXPECT_EQ(r.ah(), 0x80);
}

}  // namespace
}  // namespace pc::test
