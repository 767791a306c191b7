// gcc-built C programs on the core: the self-test prints what the same source prints built for
// the host, the runtime's string functions pass their own checks, and the runtime's SWI
// wrappers pass registers, flags and errors as the OS expects.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "card/cpu/disassemble.h"
#include "program_host.h"

namespace card::cpu::test {
namespace {

TEST(Program, SelfTestMatchesTheHostBuild) {
  std::ifstream expected_file(COPRO_SELFTEST_EXPECTED);
  std::stringstream expected;
  expected << expected_file.rdbuf();
  ASSERT_FALSE(expected.str().empty());

  Arm arm(1u << 20);
  ProgramHost host(arm, "SELFTEST");
  ASSERT_TRUE(host.load(COPRO_SELFTEST_BINARY, COPRO_SELFTEST_LOAD));
  const ProgramHost::Outcome o = host.run(500'000'000);
  uint32_t word = 0;
  arm.read32(arm.reg(15), word);
  EXPECT_TRUE(o.exited) << "stopped with " << static_cast<int>(o.last.reason) << " at " << std::hex
                        << arm.reg(15) << ": " << disassemble(word, arm.reg(15));
  EXPECT_EQ(o.return_code, 0u);
  EXPECT_EQ(o.output, expected.str());
}

TEST(Program, StringFunctionsAgreeWithByteLoopsAndReadNoFurtherThanTheLastWord) {
  constexpr uint32_t kRam = 1u << 20, kStackTop = kRam - 4096;
  Arm arm(kRam);
  std::ostringstream line;
  line << "STRINGS " << std::hex << kRam;  // strings end in the last word of RAM
  ProgramHost host(arm, line.str(), nullptr, kStackTop);
  ASSERT_TRUE(host.load(COPRO_STRINGS_BINARY, COPRO_SELFTEST_LOAD));
  const ProgramHost::Outcome o = host.run(2'000'000'000);
  EXPECT_TRUE(o.exited) << "stopped with " << static_cast<int>(o.last.reason) << " at " << std::hex
                        << arm.reg(15) << "\n"
                        << o.output;
  EXPECT_EQ(o.return_code, 0u);
  EXPECT_NE(o.output.find(" checks, 0 failed\n"), std::string::npos) << o.output;
}

// Answers for the SWIs that SWIS.AXE calls.
bool serve_swis(uint32_t swi, Arm& arm, uint32_t* generated_error) {
  constexpr uint32_t kV = 1u << 28, kC = 1u << 29, kErrorBlock = 0x300;
  const auto flags = [&](uint32_t set) { arm.set_cpsr((arm.cpsr() & ~(kV | kC)) | set); };
  switch (swi) {
    case 0x20005:  // XOS_CLI: every command fails
      arm.write32(kErrorBlock, 0x1234);
      arm.write_block(kErrorBlock + 4, "Bad command", 12);
      arm.set_reg(0, kErrorBlock);
      flags(kV);
      return true;
    case 0x20006:  // XOS_Byte: X = A + 1, Y = A + 2, carry
      arm.set_reg(1, arm.reg(0) + 1);
      arm.set_reg(2, arm.reg(0) + 2);
      flags(kC);
      return true;
    case 0x2000E:  // XOS_ReadLine
      arm.write_block(arm.reg(0), "typed", 5);
      arm.set_reg(1, 5);
      flags(0);
      return true;
    case 0x20008: {  // XOS_File 5 of "NAME": a file, R2-R5 + 10h
      char name[5] = {};
      EXPECT_TRUE(arm.read_block(arm.reg(1), name, 5));
      EXPECT_STREQ(name, "NAME");
      EXPECT_EQ(arm.reg(0), 5u);
      arm.set_reg(0, 1);
      for (int n = 2; n <= 5; ++n) arm.set_reg(n, arm.reg(n) + 0x10);
      flags(0);
      return true;
    }
    case 0x2000A:  // XOS_BGet from handle 7: 'q', then end of file
      EXPECT_EQ(arm.reg(1), 7u);
      arm.set_reg(0, 'q');
      flags(kC);
      return true;
    case 0x20040:  // XOS_ChangeEnvironment 6: the old values are R1-R3 + 1
      EXPECT_EQ(arm.reg(0), 6u);
      EXPECT_EQ(arm.reg(2), 0u) << "0 keeps the value";
      for (int n = 1; n <= 3; ++n) arm.set_reg(n, arm.reg(n) + 1);
      flags(0);
      return true;
    case 0x2B:  // OS_GenerateError: the error goes to the handler; the program stops here
      *generated_error = arm.reg(0);
      return false;
    default:
      return false;
  }
}

TEST(Program, SwiWrappersPassRegistersFlagsAndErrors) {
  Arm arm(1u << 20);
  uint32_t generated_error = 0;
  ProgramHost host(arm, "SWIS",
                   [&](uint32_t swi, Arm& a) { return serve_swis(swi, a, &generated_error); });
  ASSERT_TRUE(host.load(COPRO_SWIS_BINARY, COPRO_SELFTEST_LOAD));
  const ProgramHost::Outcome o = host.run(10'000'000);
  EXPECT_EQ(o.output,
            "cli 1234 Bad command\n"
            "byte 0 130 131 1\n"
            "readline typed 5 0\n"
            "file 1 11 12 13 14\n"
            "bget q 1\n"
            "environment 0 9001 1 a001\n");
  EXPECT_FALSE(o.exited);
  EXPECT_EQ(o.last.swi, 0x2Bu) << "os_cli hands its error to OS_GenerateError";
  EXPECT_EQ(generated_error, 0x300u);
}

}  // namespace
}  // namespace card::cpu::test
