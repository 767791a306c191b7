/*
 * Small programs written as lambdas run on an emulated PC, and the tests check what each finds at
 * its start, what status it hands back and what remains once it has ended. Most go through the
 * fixture's run, which builds a ProgramSpec and gives it to Pc; the shell tests register programs
 * by name and let Shell find them. Output comes back through a console that keeps the text in
 * strings. Runs within one test share the same Pc, so a second program can show what the first one
 * left behind.
 */
#include "pc/program.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "pc/pc.h"
#include "pc/psp.h"
#include "pc/shell.h"

namespace pc {
namespace {

struct CapturingConsole : Console {
  std::string out, err;
  void con_write(int handle, std::string_view bytes) override {
    (handle == 2 ? err : out).append(bytes);
  }
};

struct ProgramTest : ::testing::Test {
  // The Pc below owns the console; this pointer only looks into it, and must be declared first
  // because pc is built from it.
  CapturingConsole* console = new CapturingConsole();
  Pc pc{std::make_unique<VirtualClock>(), std::unique_ptr<Console>(console)};

  // The code size is fixed at 0x800 bytes, which the segment checks rely on.
  int run(const std::string& name, std::function<int(Process&)> main, const std::string& tail = "",
          uint32_t data = 0x1000) {
    return pc.run(ProgramSpec{name, 0x800, data, std::move(main)}, tail);
  }
};

TEST_F(ProgramTest, ProgramGetsPspTailSegmentsAndStack) {
  run(
      "T",
      [&](Process& p) {
        Memory& mem = p.mem();
        EXPECT_EQ(mem.read8(p.psp(), 0), 0xCD);
        // The count includes the leading space but not the carriage return that ends the tail.
        EXPECT_EQ(mem.read8(p.psp(), psp::kTailLength), 8);
        EXPECT_EQ(mem.read_string(p.psp(), psp::kTail, 8), " abc def");
        EXPECT_EQ(mem.read8(p.psp(), psp::kTail + 8), 0x0D);
        EXPECT_EQ(p.cs(), p.psp() + 0x10);
        // 0x800 bytes of code are 0x80 paragraphs, so the data segment starts right behind them.
        EXPECT_EQ(p.ds(), p.cs() + 0x80);
        EXPECT_EQ(p.args(), (std::vector<std::string>{"abc", "def"}));
        const Regs r = p.regs();
        EXPECT_EQ(r.ss, p.ds());
        // The stack starts at the top of the data segment, whose default size is 0x1000.
        EXPECT_EQ(r.sp, 0x1000);
        return 0;
      },
      " abc def");
}

TEST_F(ProgramTest, ExitStatusComesFromReturnOr4Ch) {
  EXPECT_EQ(run("A", [](Process&) { return 3; }), 3);
  EXPECT_EQ(run("B", [](Process& p) -> int { p.exit(7); }), 7);
  // Only the low byte survives: -1 is 0xFF, or 255.
  EXPECT_EQ(run("C", [](Process&) { return -1; }), 255);  // as DOS reports it
}

TEST_F(ProgramTest, PrintfReachesTheConsoleThroughDosHandles) {
  run("P", [](Process& p) {
    p.printf("out %d\n", 42);
    p.eprintf("err %s\n", "x");
    p.write(1, std::string(1500, 'z'));  // longer than the stdio buffer
    return 0;
  });
  EXPECT_EQ(console->out, "out 42\n" + std::string(1500, 'z'));
  EXPECT_EQ(console->err, "err x\n");
}

TEST_F(ProgramTest, MemoryAndHandlersAreFreedAtExit) {
  uint16_t first_psp = 0;
  run("A", [&](Process& p) {
    first_psp = p.psp();
    p.machine().attach({p.cs(), 0x10}, [](Regs& r) { r.ax = 1; });
    p.machine().set_vector(0x70, {p.cs(), 0x10});
    return 0;
  });
  run("B", [&](Process& p) {
    EXPECT_EQ(p.psp(), first_psp);  // the same memory again
    Regs r;
    p.int86(0x70, r);
    EXPECT_EQ(r.ax, 0);  // the handler went with its program
    return 0;
  });
}

TEST_F(ProgramTest, ResidentProgramKeepsMemoryHandlersAndState) {
  auto alive = std::make_shared<int>(5);
  std::weak_ptr<int> watch = alive;
  uint16_t tsr_psp = 0;
  const int status = run("TSR", [&](Process& p) -> int {
    tsr_psp = p.psp();
    p.machine().attach({p.cs(), 0x10}, [](Regs& r) { r.ax = 0x77; });
    p.machine().set_vector(0x70, {p.cs(), 0x10});
    // The move leaves the weak pointer watching an object that only the resident state still
    // holds.
    p.keep_resident_state(std::move(alive));
    Regs r = p.regs();
    r.ax = 0x3100;
    // DX counts paragraphs from the PSP: 0x20 keeps the PSP's 0x10 and 0x10 of code, which covers
    // the handler at cs:0x10.
    r.dx = 0x20;
    p.int86(0x21, r);
    ADD_FAILURE() << "31h returned";
    return 9;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(watch.expired());
  run("USER", [&](Process& p) {
    EXPECT_GE(p.psp(), tsr_psp + 0x20);  // the resident block was kept
    Regs r;
    p.int86(0x70, r);
    EXPECT_EQ(r.ax, 0x77);
    return 0;
  });
}

TEST_F(ProgramTest, VectorsTwoTwoToTwoFourAreRestoredAtExit) {
  const FarPtr old23 = pc.machine().vector(0x23);
  run("H", [](Process& p) {
    Regs r = p.regs();
    r.ax = 0x2523;
    r.ds = 0x1234;
    r.dx = 0x5678;
    p.int86(0x21, r);
    // 35h returns in ES:BX the vector that 25h took from DS:DX.
    r.ax = 0x3523;
    p.int86(0x21, r);
    EXPECT_EQ(r.es, 0x1234);
    EXPECT_EQ(r.bx, 0x5678);
    return 0;
  });
  EXPECT_EQ(pc.machine().vector(0x23), old23);
}

TEST_F(ProgramTest, UnknownDosFunctionSetsCarryWithInvalidFunction) {
  Regs r;
  r.ax = 0xEE00;
  pc.machine().int86(0x21, r);
  EXPECT_TRUE(r.cf());
  EXPECT_EQ(r.ax, 1);
}

TEST_F(ProgramTest, ShellRunsProgramsByNameCaseInsensitively) {
  pc.programs().add({"Hello", 0x100, 0x400, [](Process& p) {
                       p.printf("hi%s", p.tail().c_str());
                       return 4;
                     }});
  Shell shell(pc);
  EXPECT_EQ(shell.run_line("  hello  there"), 4);
  // Blanks before the name are dropped, those after it stay in the tail.
  EXPECT_EQ(console->out, "hi  there");
  EXPECT_EQ(shell.run_line("nosuch"), 1);
  EXPECT_NE(console->out.find("Bad command or file name\r\n"), std::string::npos);
}

TEST_F(ProgramTest, BatchPowersOffWithTheLastStatus) {
  pc.programs().add({"TWO", 0x100, 0x400, [](Process&) { return 2; }});
  Shell shell(pc);
  try {
    shell.run_batch({"TWO", "TWO"});
    FAIL();
  } catch (const PowerOff& off) {
    EXPECT_EQ(off.status, 2);
  }
  try {
    shell.run_line("exit");
    FAIL();
  } catch (const PowerOff& off) {
    // EXIT carries the status left by the batch, as both ran in the same shell.
    EXPECT_EQ(off.status, 2);
  }
}

}  // namespace
}  // namespace pc
