// ZEMBRIN and ARM from the vantrel command line, as a user starts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/command.h"

namespace {

// The vantrel binary is started through the command shell and the text a user would see is
// compared. Each run() has its own scratch home, held until the command has returned, and takes
// its input from /dev/null. Standard error is folded into standard output, so one string holds the
// messages of both; the exit status is dropped.
std::string run(const std::string& args) {
  const testing_support::ScratchHome home;
  const std::string cmd = "VANTREL_HOME=" + home.path() + " " + VANTREL_BINARY +
                          " --plain --virtual-clock " + args + " </dev/null 2>&1";
  return testing_support::run_command(cmd).out;
}

TEST(VantrelArmTest, ZembrinLoadsOnceAndArmFindsIt) {
  const std::string out = run("-c ZEMBRIN -c ZEMBRIN -c 'ARM -h'");
  // A match at position 0 pins the start of the output only; the option list after "Usage:" is
  // left open.
  EXPECT_EQ(out.rfind("Vantrel Application Card Interface Software.  Version 0.4k 14th August "
                      "1987\nVantrel ARM Coprocessor 4096K\r\n\r\n"
                      "Vantrel: Program initialisation successful.\n"
                      "Vantrel: Ram resident section of ARM-PC Interface Software already loaded\n"
                      "Vantrel: Use ARM to connect.\n"
                      "ARM-PC Interface Software: Version 0.4k 14th August 1987\n\nUsage:\n",
                      0),
            0u)
      << out;
}

TEST(VantrelArmTest, WithoutACardStartUpFailsAndLeavesNoSignature) {
  const std::string out = run("--card none -c ZEMBRIN -c ARM");
  // Compared whole, so ARM's complaint must follow directly on the failed start.
  EXPECT_EQ(out,
            "Vantrel Application Card Interface Software.  Version 0.4k 14th August 1987\n"
            "Vantrel: Cannot detect ARM card at port address 300 hex.\n"
            "Vantrel: Check installation.\n"
            "Vantrel: FATAL ERROR. Program initialisation failure.\n"
            "The ram resident part of the software has not been loaded.\n"
            "Type ZEMBRIN to load it.\n");
}

}  // namespace
