// OSWORD 128 from a hostile coprocessor: calls that would end the PC program under the
// resident, vectors set to anything, and the resident's own interrupt reached from inside a
// call. The PC stays up and the resident keeps serving.
#include "resident/hardening/hostile_fixture.h"

namespace resident {
namespace {

using HostileIntcall = testing::HostileFixture;
constexpr int kAx = 0, kDx = 3, kDs = 7, kFlags = 9;

TEST_F(HostileIntcall, CallsThatWouldEndTheProgramAreRefused) {
  struct Case {
    uint8_t number;
    uint16_t ax;
  };
  for (const Case c : {Case{0x21, 0x4C00}, Case{0x21, 0x3100}, Case{0x21, 0x0000},
                       Case{0x20, 0x0000}, Case{0x27, 0x0000}}) {
    SCOPED_TRACE(c.number * 0x10000 + c.ax);
    const V block = intcall(c.number, {c.ax, 0, 0, 0x10});
    ASSERT_EQ(block.size(), 24u);
    EXPECT_EQ(reg(block, kAx), 1);  // invalid function
    EXPECT_EQ(reg(block, kFlags) & 1, 1);
    still_serves();
  }
}

TEST_F(HostileIntcall, VectorsSetOnEveryNumberKeepThePcUp) {
  // Every vector pointed at nothing and back through DOS. The resident's own two are refused;
  // the two it hooks while it serves come back as they were when the call ends.
  for (int n = 0; n < 256; ++n) {
    SCOPED_TRACE(n);
    const uint8_t number = static_cast<uint8_t>(n);
    const pc::FarPtr before = pc.machine().vector(number);
    const bool hooked = n == 0x08 || n == 0x23;
    const bool own = n == client::kArmInt || n == client::kSignatureInt;
    V block = intcall(0x21, {static_cast<uint16_t>(0x3500 | n)});
    ASSERT_EQ(block.size(), 24u);
    const uint16_t es = reg(block, 8), bx = reg(block, 1);
    if (!hooked) {
      EXPECT_EQ((pc::FarPtr{es, bx}), before);
    }
    if (n == 0x21) continue;  // with DOS itself gone, nothing could put it back
    block = intcall(0x21, {static_cast<uint16_t>(0x2500 | n), 0, 0, 0x1234, 0, 0, 0, 0x0BAD});
    EXPECT_EQ(reg(block, kFlags) & 1, own ? 1 : 0);
    EXPECT_EQ(pc.machine().vector(number), hooked || own ? before : (pc::FarPtr{0x0BAD, 0x1234}));
    intcall(0x21, {static_cast<uint16_t>(0x2500 | n), 0, 0, bx, 0, 0, 0, es});
    EXPECT_EQ(pc.machine().vector(number), before);
  }
  still_serves();
}

TEST_F(HostileIntcall, MemoryAtEveryAddressStaysInThePcAndSparesTheResidentsVectors) {
  // OSWORD 6 then 5 at the top of every segment: the byte lands at the wrapped linear address.
  for (uint32_t seg = 0; seg <= 0xFFFF; seg += 0x0FFF) {
    for (const uint16_t off : {uint16_t{0x0000}, uint16_t{0x8001}, uint16_t{0xFFFF}}) {
      const uint32_t at = seg << 16 | off;
      const V addr{uint8_t(at), uint8_t(at >> 8), uint8_t(at >> 16), uint8_t(at >> 24)};
      const uint32_t linear = pc::linear(uint16_t(seg), off);
      if (linear < 0x500) continue;  // the vectors and the BIOS data: the PC's own to lose
      V block = addr;
      block.push_back(0xA5);
      osword(6, block, 0);
      EXPECT_EQ(pc.machine().mem().read8(uint16_t(linear >> 4), uint16_t(linear & 15)), 0xA5);
      EXPECT_EQ(osword(5, addr, 5).at(4), 0xA5) << std::hex << at;
    }
  }
  // The four bytes of INT 64h's and INT 65h's vectors cannot be written.
  for (const int v : {int{client::kArmInt}, int{client::kSignatureInt}}) {
    const pc::FarPtr before = pc.machine().vector(uint8_t(v));
    for (int i = 0; i < 4; ++i) osword(6, {uint8_t(4 * v + i), 0, 0, 0, 0xEE}, 0);
    EXPECT_EQ(pc.machine().vector(uint8_t(v)), before);
  }
  still_serves();
}

TEST_F(HostileIntcall, EveryPortCanBeReadAndWrittenWithoutLeavingThePc) {
  // The card's own ports are left out: writing them is resetting the link under the request.
  for (uint32_t port = 0; port <= 0xFFFF; ++port) {
    if (port >= kDefaultPortBase && port < kDefaultPortBase + 8u) continue;
    const V addr{0, 0, uint8_t(port), uint8_t(port >> 8)};
    ASSERT_EQ(osword(133, addr, 6).size(), 6u) << port;
    if (port % 97 == 0) osword(134, {0, 0, uint8_t(port), uint8_t(port >> 8), 0x5A, 0}, 0);
  }
  still_serves();
}

TEST_F(HostileIntcall, TheResidentsOwnInterruptIsRefusedFromInsideACall) {
  // Function 0 would discard the heap the request is using; 8 would serve inside the serve.
  const std::string dir_before = z.filing.cur_dir.s;
  for (uint16_t fn = 0; fn < client::kClientFunctions; ++fn) {
    if (fn == client::ARMBUSY) continue;
    SCOPED_TRACE(fn);
    const V block = intcall(client::kArmInt, {fn});
    ASSERT_EQ(block.size(), 24u);
    EXPECT_EQ(reg(block, kAx), kArmUnknownFunction);
    still_serves();
  }
  EXPECT_EQ(reg(intcall(client::kArmInt, {client::ARMBUSY}), kAx), 1);  // busy, as it is
  EXPECT_EQ(z.filing.cur_dir.s, dir_before);
}

TEST_F(HostileIntcall, DosCallsWithBuffersAnywhereStayInThePc) {
  // A write of 64 KB from F000:0000 and a read of standard input into FFFF:000E: DOS moves
  // the bytes inside the PC's megabyte, wrapping at its end as a real-mode PC does.
  for (const auto& [scan, ch] : {std::pair{0x23, 'h'}, {0x17, 'i'}, {0x1C, '\r'}})
    ASSERT_TRUE(pc.bios().keyboard().push(uint8_t(scan), uint8_t(ch)));
  const V write = intcall(0x21, {0x4000, 1, 0xFFFF, 0x0000, 0, 0, 0, 0xF000});
  EXPECT_EQ(reg(write, kFlags) & 1, 0);
  const V read = intcall(0x21, {0x3F00, 0, 0xFFFF, 0x000E, 0, 0, 0, 0xFFFF});
  ASSERT_EQ(read.size(), 24u);
  EXPECT_EQ(reg(read, kDs), 0xFFFF);
  EXPECT_EQ(reg(read, kDx), 0x000E);
  EXPECT_EQ(reg(read, kAx), 4);  // "hi", CR, LF
  EXPECT_EQ(pc.machine().mem().read8(0xF000, 0xFFFE), 'h');
  EXPECT_EQ(pc.machine().mem().read8(0, 1), '\n');  // 100001h is 1
  still_serves();
}

}  // namespace
}  // namespace resident
