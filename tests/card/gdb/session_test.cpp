// One client's packets against an ARM: what gdb reads and writes, the points and resumes it
// asks for, the stop replies it gets, and bad packets answered with errors.
#include "card/gdb/session.h"

#include <gtest/gtest.h>

#include <string>

#include "card/gdb/packet.h"
#include "card/gdb/target_xml.h"
#include "card/os/os.h"

namespace card::gdb {
namespace {

// RAM ends at 0xFFFF, so 0xFFFE is the last address with two bytes left and 0x10000 the first
// outside.
constexpr size_t kRam = 64 * 1024;

class Client : public ::testing::Test {
 protected:
  // Declared before the session, which is built on it and so must be destroyed first.
  cpu::Arm arm{kRam};
  Session session{arm};

  // Each test therefore starts with the ARM halted and a debugger attached.
  void SetUp() override { session.begin(); }
  // For packets that must be answered at once. Resumes have no immediate reply and go to
  // session.handle() directly; here a missing one fails the test and gives "(none)".
  std::string ask(const std::string& packet) {
    const Session::Reply r = session.handle(packet);
    EXPECT_TRUE(r.payload) << packet;
    return r.payload.value_or("(none)");
  }
};

TEST_F(Client, ConnectingHoldsTheCardAndTheTargetDescriptionReadsWhole) {
  EXPECT_TRUE(arm.debug().halted());
  EXPECT_TRUE(arm.debug().attached());
  EXPECT_EQ(ask("?"), "T05thread:1;");
  EXPECT_NE(ask("qSupported:multiprocess+;swbreak+").find("qXfer:features:read+"),
            std::string::npos);
  std::string xml;
  // Reads 40h bytes at a time, with the offset in hex taken from what has arrived so far. 'm'
  // means there is more to ask for and 'l' marks the last piece, which ends the loop.
  for (;;) {
    char args[32];
    std::snprintf(args, sizeof args, "%zx,40", xml.size());
    const std::string piece = ask(std::string("qXfer:features:read:target.xml:") + args);
    ASSERT_TRUE(piece[0] == 'm' || piece[0] == 'l') << piece;
    xml += piece.substr(1);
    if (piece[0] == 'l') break;
  }
  EXPECT_EQ(xml, kTargetXml);
  EXPECT_EQ(ask("qXfer:features:read:other.xml:0,40"), "E00");
}

TEST_F(Client, RegistersReadAndWriteAsGdbNumbersThem) {
  arm.set_reg(0, 0x12345678);
  arm.set_reg(15, 0x8000);
  const std::string g = ask("g");
  // Sixteen registers and the CPSR, each eight hex digits with the low byte first: 0x12345678
  // reads as 78563412.
  ASSERT_EQ(g.size(), 17u * 8);
  EXPECT_EQ(g.substr(0, 8), "78563412");
  EXPECT_EQ(g.substr(15 * 8, 8), "00800000");
  EXPECT_EQ(g.substr(16 * 8, 8), "d3000000");  // SVC, I and F set
  // The CPSR is the 17th value in "g" but register 19h when asked for by number, as "p" and "P"
  // do.
  EXPECT_EQ(ask("p19"), "d3000000");
  EXPECT_EQ(ask("Pf=04900000"), "OK");
  EXPECT_EQ(arm.reg(15), 0x9004u);
  EXPECT_EQ(ask("P19=10000080"), "OK");  // USR with N set
  EXPECT_EQ(arm.cpsr(), 0x80000010u);
  // Taken before the two "P" writes, so sending it back also returns the CPSR from USR to D3h.
  // Digits 8 to 15 are r1.
  std::string all = g;
  all.replace(8, 8, "efbeadde");
  EXPECT_EQ(ask("G" + all), "OK");
  EXPECT_EQ(arm.reg(1), 0xDEADBEEFu);
  EXPECT_EQ(arm.cpsr(), 0xD3u);
}

TEST_F(Client, MemoryStaysWithinTheCardsRam) {
  ASSERT_TRUE(arm.write32(0x100, 0x04030201));
  EXPECT_EQ(ask("m100,4"), "01020304");
  // A read that runs off the end gets what there is; one that starts beyond gets an error.
  EXPECT_EQ(ask("mfffe,8"), "0000");
  EXPECT_EQ(ask("m10000,4"), "E0e");
  // Address plus length passes 32 bits; the sum must not wrap round into RAM.
  EXPECT_EQ(ask("mffffffff,ffffffff"), "E0e");
  // The reply is cut to the largest payload, at two digits a byte, so gdb gets fewer bytes than it
  // asked for.
  EXPECT_EQ(ask("m0,ffffffff").size(), size_t(PacketReader::kMaxPayload));
  EXPECT_EQ(ask("M200,2:abcd"), "OK");
  EXPECT_EQ(ask("m200,2"), "abcd");
  EXPECT_EQ(ask("X204,3:#}$"), "OK");  // binary, as the reader has unescaped it
  EXPECT_EQ(ask("m204,3"), "237d24");
  // A write of no bytes succeeds; gdb sends one to find out whether "X" is supported.
  EXPECT_EQ(ask("X204,0:"), "OK");
  // Writes that do not fit change nothing.
  EXPECT_EQ(ask("Mfffe,4:11223344"), "E0e");
  // The end wraps to 2 in 32 bits, which must not pass for an address in RAM.
  EXPECT_EQ(ask("Mfffffffe,4:11223344"), "E0e");
  // The first two bytes of the refused write at 0xFFFE would have fitted; they are still zero, so
  // nothing was written in part.
  EXPECT_EQ(ask("mfffe,2"), "0000");
}

TEST_F(Client, WrittenCodeRunsAsWritten) {
  // The decoded copy of a word gdb writes over is dropped, as for the program's own stores.
  ASSERT_TRUE(arm.write32(0x8000, 0xe3a00001));  // mov r0, #1
  arm.set_reg(15, 0x8000);
  // Steps the word once so that it has been decoded before gdb replaces it. With a stale copy the
  // second step would leave 1 in r0 again.
  arm.debug().resume(0x8000, true);
  arm.run(10);
  EXPECT_EQ(arm.reg(0), 1u);
  EXPECT_EQ(ask("M8000,4:0200a0e3"), "OK");  // mov r0, #2
  arm.set_reg(15, 0x8000);
  arm.debug().resume(0x8000, true);
  arm.run(10);
  EXPECT_EQ(arm.reg(0), 2u);
}

TEST_F(Client, BreakpointsAndWatchpointsGoToTheCpuAndResumesAnswerWithTheStop) {
  ASSERT_TRUE(arm.write32(0x8000, 0xe3a00001));  // mov r0, #1
  ASSERT_TRUE(arm.write32(0x8004, 0xe5810000));  // str r0, [r1]
  ASSERT_TRUE(arm.write32(0x8008, 0xe7f000f0));  // udf
  arm.set_reg(15, 0x8000);
  arm.set_reg(1, 0x3000);
  EXPECT_EQ(ask("Z0,8004,4"), "OK");
  EXPECT_TRUE(arm.debug().has_breakpoint(0x8004));
  // A resume has no reply of its own: the stop reply falls due only when the ARM has halted again,
  // so there is none until arm.run().
  EXPECT_FALSE(session.handle("c").payload);
  EXPECT_FALSE(session.stop_reply_due());
  arm.run(100);
  EXPECT_EQ(session.stop_reply_due(), "T05thread:1;");
  // The breakpoint halts before its instruction runs, so the store is still to come when the
  // watchpoint is set on the address in r1.
  EXPECT_EQ(arm.reg(15), 0x8004u);
  EXPECT_EQ(ask("z0,8004,4"), "OK");
  EXPECT_EQ(ask("Z2,3000,4"), "OK");
  EXPECT_FALSE(session.handle("vCont;c").payload);
  arm.run(100);
  EXPECT_EQ(session.stop_reply_due(), "T05watch:00003000;thread:1;");
  EXPECT_EQ(ask("z2,3000,4"), "OK");
  // Steps thread 1 and continues any others; as the card has the one thread, this is a plain step.
  // It ends with the PC on the UDF, not yet run.
  EXPECT_FALSE(session.handle("vCont;s:1;c").payload);
  arm.run(100);
  EXPECT_EQ(session.stop_reply_due(), "T05thread:1;");
  EXPECT_EQ(arm.reg(15), 0x8008u);
  // The fault is the debugger's first, then the OS's.
  EXPECT_FALSE(session.handle("C04").payload);
  // The same UDF is met twice: this run stops for the debugger with signal 4, and after the next
  // "c" it comes out of run() as Undefined, for the OS to deal with.
  EXPECT_EQ(arm.run(100).reason, cpu::Stop::Debug);
  EXPECT_EQ(session.stop_reply_due(), "T04thread:1;");
  EXPECT_FALSE(session.handle("c").payload);
  EXPECT_EQ(arm.run(100).reason, cpu::Stop::Undefined);
  // Ctrl+C.
  session.interrupt();
  EXPECT_EQ(session.stop_reply_due(), "T02thread:1;");
}

TEST_F(Client, DetachingDropsThePointsAndLetsTheCardRun) {
  // One breakpoint and one watchpoint, so that detaching has both kinds to drop.
  EXPECT_EQ(ask("Z1,8000,4"), "OK");
  EXPECT_EQ(ask("Z4,100,10"), "OK");
  const Session::Reply r = session.handle("D");
  EXPECT_EQ(r.payload, "OK");
  EXPECT_TRUE(r.close);
  EXPECT_FALSE(arm.debug().active());
}

TEST_F(Client, AClientThatGoesDuringAStepLeavesNothingBehind) {
  ASSERT_TRUE(arm.write32(0x8000, 0xef000010));  // a SWI: the step ends after its OS call
  arm.set_reg(15, 0x8000);
  EXPECT_FALSE(session.handle("s").payload);
  // The step is still pending here, since it ends only after the OS call. If it outlived the
  // client, the next run would halt for a debugger that has gone instead of using up its budget.
  EXPECT_EQ(arm.run(10).reason, cpu::Stop::Swi);
  session.end();
  EXPECT_FALSE(arm.debug().active());
  EXPECT_EQ(arm.run(10).reason, cpu::Stop::Budget);
}

TEST_F(Client, KillingMakesTheProgramLeaveThroughOsExit) {
  // No OS runs in this test, so the exit SWI that "k" points the PC at is put there by hand; the
  // last run shows that it is executed.
  ASSERT_TRUE(arm.write32(os::Workspace::kExitCall, 0xEF000011));  // as the OS leaves it
  arm.set_reg(15, 0x8000);
  const Session::Reply r = session.handle("k");
  EXPECT_FALSE(r.payload);
  EXPECT_TRUE(r.close);
  EXPECT_EQ(arm.reg(15), os::Workspace::kExitCall);
  EXPECT_FALSE(arm.debug().active());
  EXPECT_EQ(arm.run(10).reason, cpu::Stop::Swi);
}

TEST_F(Client, BadPacketsGetAnErrorOrAnEmptyReplyAndChangeNothing) {
  const std::string before = ask("g");
  // Missing fields, bad hex, an address over 32 bits, data that does not match its length (three
  // bytes for two), register 10h, which lies between r15 and the CPSR's 19h, an empty and a
  // wrapping watch range, and a thread 2 that does not exist.
  const char* bad[] = {
      "m",
      "m100",
      "m100,",
      "m,4",
      "mzz,4",
      "m1,2,3",
      "m100000000,4",
      "M100,2",
      "M100,2:abc",
      "M100,2:abcdef",
      "M100,2:zzzz",
      "X100,4:ab",
      "p",
      "p10",
      "pzz",
      "P",
      "Pf",
      "Pf=1",
      "Pf=zzzzzzzz",
      "P99=00000000",
      "G",
      "G00",
      "Z0",
      "Z0,",
      "Z0,zz,4",
      "Z2,100",
      "Z2,100,0",
      "Z4,ffffffff,2",
      "c zz",
      "szz",
      "vCont;x",
      "vCont;c:2",
      "vCont;",
      "C",
  };
  for (const char* p : bad) {
    // ask() also fails if there is no reply, so a malformed resume cannot pass by setting the card
    // running.
    const std::string reply = ask(p);
    EXPECT_TRUE(reply[0] == 'E') << p << " -> " << reply;
  }
  // An empty reply is how the protocol says that a packet is not supported, as opposed to
  // malformed.
  for (const char* p : {"", "j", "qUnknown", "Z9,0,0", "vFile:open:", "\xff\xfe"})
    EXPECT_EQ(ask(p), "") << p;
  EXPECT_EQ(ask("g"), before);
  EXPECT_TRUE(arm.debug().halted());
}

TEST_F(Client, BreakpointsAreBounded) {
  // The decimal digits are read as hex, so i = 3 sets 0x12, not 0xC. The addresses still all
  // differ, so each takes a place of its own until the table is full.
  for (size_t i = 0; i < cpu::Debug::kMaxBreakpoints; ++i)
    ASSERT_EQ(ask("Z0," + std::to_string(4 * i) + ",4"), "OK");
  EXPECT_EQ(ask("Z0,ffff0,4"), "E1c");
}

}  // namespace
}  // namespace card::gdb
