/*
 * The tests put a function number in AX, issue the client interrupt through the fixture's call
 * helpers, and check the registers that come back together with what reached the scripted peer,
 * the keyboard queue or the console. Bytes a test sends wait in the peer's registers, bytes the
 * resident writes are logged per register, and a write hook looks at the machine in the middle of
 * a call. Resident state and peer last for a whole test, so the order of calls within one matters.
 */
#include "resident/core/armint.h"

#include "resident/core/armint_fixture.h"
#include "resident/layout.h"
#include "resident/tube/errors.h"

namespace resident {
namespace {

using V = std::vector<uint8_t>;
using ArmintTest = testing::ArmintFixture;

TEST_F(ArmintTest, BusyQueryIsAnsweredAtTheEntryAndTouchesNothing) {
  z.core.armint_debug_flag = 1;
  pc::Regs r;
  r.ax = client::ARMBUSY;
  r.bx = 0x1111;
  r.ds = 0x2222;
  r.ss = 0x3333;
  r.sp = 0x4444;
  const pc::Regs out = call(r);
  EXPECT_EQ(out.ax, 0);
  EXPECT_EQ(out.bx, 0x1111);
  EXPECT_EQ(out.ds, 0x2222);
  EXPECT_EQ(out.ss, 0x3333);
  EXPECT_EQ(out.sp, 0x4444);
  EXPECT_TRUE(console->out.empty());  // no monitoring line

  // From inside a call in progress: the peer asks while function 16 writes register 1.
  uint16_t busy = 0xFFFF;
  // The hook runs inside the resident's own write, so the query nests in the outer call. The
  // starting value FFFFh is neither answer, so a hook that never ran cannot pass.
  peer.on_write(1, [&](uint8_t) {
    pc::Regs q;
    q.ax = client::ARMBUSY;
    pc.machine().int86(client::kArmInt, q);
    busy = q.ax;
  });
  call(client::ARMEVENT);
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(call(client::ARMBUSY).ax, 0);
}

TEST_F(ArmintTest, RegistersAFunctionDoesNotSetComeBackAsTheyWent) {
  pc::Regs r;
  r.ax = client::ARMPOLL;
  r.bx = 0xB0B0;
  r.cx = 0xC0C0;
  r.dx = 0xD0D0;
  r.si = 0x5151;
  r.di = 0xD1D1;
  r.bp = 0xB9B9;
  r.ds = 0x1234;
  r.es = 0x4321;
  r.ss = 0x0500;
  r.sp = 0x0100;
  // Carry and interrupt-enable are set, along with bit 1, which the 8086 keeps at one.
  r.flags = 0x0203;
  pc::Regs out = call(r);
  // The one change expected is AX: with nothing waiting, the poll answers 0.
  r.ax = 0;
  EXPECT_EQ(std::tie(out.ax, out.bx, out.cx, out.dx, out.si, out.di, out.bp, out.ds, out.es, out.ss,
                     out.sp, out.flags),
            std::tie(r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.ss, r.sp, r.flags));
  // The frame was on the resident stack, in PC memory, below the saved SP.
  const uint16_t frame = pc.machine().mem().read16(cs, layout::context::kFrame);
  EXPECT_LT(frame, layout::kDataBytes - 50);
  EXPECT_GE(frame, layout::kStackBase);
  EXPECT_EQ(z.pc.peekw(frame), 0x4321);  // ES lowest
  // Saved registers are words, so offset 14 is the eighth word up from ES.
  EXPECT_EQ(z.pc.peekw(static_cast<uint16_t>(frame + 14)), 0xB0B0);
}

TEST_F(ArmintTest, UnknownFunctionsAreRefusedWithTheirLine) {
  // 100h has a zero low byte and would pass for function 0 if AL alone were looked at.
  for (uint16_t fn : {uint16_t(19), uint16_t(0x100), uint16_t(0xFFFF)}) {
    console->err.clear();
    EXPECT_EQ(call(fn).ax, kArmUnknownFunction);
    char line[80];
    std::snprintf(line, sizeof line, "Vantrel: Unknown function number (0x%x).\n", fn);
    EXPECT_EQ(console->err, line);
  }
}

TEST_F(ArmintTest, MonitoringShowsEveryCallsRegisters) {
  z.core.armint_debug_flag = 1;
  pc::Regs r;
  r.ax = client::ARMPOLL;
  r.bx = 0xB;
  r.cx = 0xC;
  r.dx = 0xD;
  r.es = 0xE5;
  call(r);
  EXPECT_EQ(console->out,
            "ARMINT called with registers:\n"
            "  (ax bx cx dx si di bp ds es) = (9 b c d 0 0 0 0 e5)\n");
}

TEST_F(ArmintTest, PollTellsWhatWaitsWithoutReadingIt) {
  EXPECT_EQ(call(client::ARMPOLL).ax, kArmOk);
  z.core.tubestate = kTubeReadPending;
  EXPECT_EQ(call(client::ARMPOLL).ax, kArmRequestPending);  // with register 2 empty
  z.core.tubestate = kTubeIdle;
  peer.send(2, {0x06});
  EXPECT_EQ(call(client::ARMPOLL).ax, kArmRequestPending);
  // Register 2 still holds its byte, so this shows that a waiting character is reported ahead of a
  // waiting request.
  peer.send(1, {'x'});
  EXPECT_EQ(call(client::ARMPOLL).ax, kArmCharWaiting);
  EXPECT_EQ(call(client::ARMPOLL).ax, kArmCharWaiting);  // nothing was read
}

TEST_F(ArmintTest, CharactersBothWays) {
  EXPECT_EQ(call(client::ARMWRCH).ax, kArmNoChar);
  peer.send(1, {0xE9});
  pc::Regs r;
  r.ax = client::ARMWRCH;
  // BX starts as all ones, so 00E9h proves that BH is cleared and that a byte above 7Fh is not
  // sign-extended.
  r.bx = 0xFFFF;
  r = call(r);
  EXPECT_EQ(r.ax, kArmOk);
  EXPECT_EQ(r.bx, 0x00E9);

  r = pc::Regs{};
  r.ax = client::ARMRDCH;
  r.bx = 0x1241;  // BL only
  // Fills the queue to its last byte. The refused call that follows must leave nothing behind,
  // which the contents check confirms.
  for (int i = 0; i < kQueueBytes; ++i) EXPECT_EQ(call(r).ax, kArmOk);
  EXPECT_EQ(call(r).ax, kArmKeyboardFull);
  EXPECT_EQ(kb_contents(), std::string(kQueueBytes, 'A'));
}

TEST_F(ArmintTest, EventsGoOutAsFourBytesWithInterruptsOff) {
  bool enabled_during = true;
  // Each write overwrites the flag, so the check below sees the interrupt state at the last of the
  // four bytes.
  peer.on_write(1, [&](uint8_t) { enabled_during = pc.machine().interrupts_enabled(); });
  pc::Regs r;
  r.ax = client::ARMEVENT;
  r.dx = 0xFF05;
  r.bx = 0xEE12;
  r.cx = 0xDD34;
  EXPECT_EQ(call(r).ax, kArmOk);
  // A zero leads, then CL, BL and DL; the high bytes DDh, EEh and FFh are dropped.
  EXPECT_EQ(peer.written(1), (V{0, 0x34, 0x12, 0x05}));
  EXPECT_FALSE(enabled_during);
  peer.stall(1);
  EXPECT_EQ(call(r).ax, kArmEventTimeout);
  // Giving up on the stalled register must also turn interrupts back on, or the client would go on
  // with them disabled.
  EXPECT_TRUE(pc.machine().interrupts_enabled());
}

TEST_F(ArmintTest, PortBaseIsSetOnlyToAValidBase) {
  struct Case {
    uint16_t base;
    uint16_t ax;
  };
  // Good bases are multiples of 8 from 300h to 3C0h: 3C8h is too high, 304h is misaligned, and
  // 2F8h is aligned but too low.
  for (const Case& c :
       {Case{0x3A0, kArmOk}, Case{0x300, kArmOk}, Case{0x3C0, kArmOk}, Case{0x3C8, kArmBadPort},
        Case{0x304, kArmBadPort}, Case{0x2F8, kArmBadPort}, Case{0xFFFF, kArmBadPort}}) {
    z.tube.reg1_status = 0x300;
    pc::Regs r;
    r.ax = client::ARMPORT;
    r.dx = c.base;
    EXPECT_EQ(call(r).ax, c.ax) << c.base;
    EXPECT_EQ(z.tube.reg1_status, c.ax == kArmOk ? c.base : 0x300) << c.base;
    if (c.ax == kArmOk) {
      // The other ports move with the base: 3A0h puts the data port of register 4 at 3A7h.
      EXPECT_EQ(z.tube.reg4_data, c.base + 7);
    }
  }
}

TEST_F(ArmintTest, ErrorsAreRaisedWithTheClientsText) {
  pc::Regs r;
  pc.machine().mem().write_string(kClientSeg, 0x100, "Disc fault");
  r.ax = client::ARMERROR;
  r.bx = 0x01C7;  // the low byte is the number
  r.ds = kClientSeg;
  r.dx = 0x100;
  EXPECT_EQ(call(r).ax, kArmOk);
  EXPECT_EQ(peer.written(4), V{0x80});
  const V reg2 = peer.written(2);
  // Register 2 carries a zero, the error number, then the text with its closing NUL; 01C7h has
  // been cut to C7h.
  const V expected = {0x00, 0xC7, 'D', 'i', 's', 'c', ' ', 'f', 'a', 'u', 'l', 't', 0};
  EXPECT_EQ(reg2, expected);
  peer.stall(4);
  EXPECT_EQ(call(r).ax, kArmErrorFailed);
}

}  // namespace
}  // namespace resident
