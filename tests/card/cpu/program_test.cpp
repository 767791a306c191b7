// A gcc-built C program on the core prints what the same source prints built for the host.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
  EXPECT_TRUE(o.exited) << "stopped with " << static_cast<int>(o.last.reason) << " at " << std::hex
                        << arm.reg(15);
  EXPECT_EQ(o.return_code, 0u);
  EXPECT_EQ(o.output, expected.str());
}

}  // namespace
}  // namespace card::cpu::test
