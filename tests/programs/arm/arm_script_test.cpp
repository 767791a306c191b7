// ARM -x from a script, as a user scripts the coprocessor: vantrel -c ZEMBRIN -c "ARM -x LINE"
// returns to DOS once the line has finished, however it finished, and its exit status tells
// success from failure; the lines after it run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "programs/support/arm_image.h"
#include "support/command.h"

namespace programs::testing {
namespace {

namespace fs = std::filesystem;
using Result = testing_support::CommandResult;

class ArmScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("vantrel-arm-script-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "C" / "ARM" / "LIBRARY");
    put("ARM/LIBRARY/NEXT.AXE", ArmImage{}.print("next ran\r\n").exit().bytes());
  }
  void TearDown() override { fs::remove_all(root_); }

  void put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(root_ / "C" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // vantrel with its standard output and error together, ZEMBRIN loaded by `load` (-c, or -a
  // to stay at the prompt after it); its input from `keys`, piped in as they are, or none.
  Result vantrel(const std::string& commands, const std::string& keys = "",
                 const std::string& load = "-c") {
    const std::string input = keys.empty() ? "</dev/null" : "";
    const std::string pipe = keys.empty() ? "" : "printf '" + keys + "' | ";
    return testing_support::run_command(
        pipe + "VANTREL_HOME=" + (root_ / "home").string() + " " + VANTREL_BINARY +
        " --plain --virtual-clock --drive C=" + (root_ / "C").string() + " " + load + " ZEMBRIN " +
        commands + " " + input + " 2>&1");
  }

  fs::path root_;
};

std::vector<uint8_t> random_bytes(unsigned seed) {
  std::mt19937 g(seed);
  std::vector<uint8_t> out;
  for (int i = 0; i < 1024; ++i)
    for (uint32_t w = g(), k = 0; k < 4; ++k) out.push_back(uint8_t(w >> (8 * k)));
  return out;
}

TEST_F(ArmScriptTest, ALineThatFailsReturnsToDosWithStatus1AndTheNextLineRuns) {
  put("UNDEF.AXE", ArmImage{}.word(0xE3A00000).word(0xE7F000F0).bytes());  // MOV, undefined
  // MOV R1, #20000000h; LDR R0, [R1]: no memory there.
  put("ABORT.AXE", ArmImage{}.word(0xE3A01202).word(0xE5910000).bytes());
  put("RANDOM1.AXE", random_bytes(1));
  put("RANDOM3.AXE", random_bytes(3));
  struct Case {
    const char* line;
    const char* shown;  // the error the coprocessor's supervisor shows
  };
  const Case cases[] = {
      {"UNDEF", "Undefined instruction at &00008004"},
      {"ABORT", "Abort on data transfer at &00008004"},
      {"RANDOM1", "Undefined instruction at &00008004"},
      {"RANDOM3", "Abort on data transfer at &00008028"},
      {"CD NOSUCH", "Dir not found"},
      {"NOPROG", "Bad command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = std::string("-c 'ARM -x ") + c.line + "'";
    const Result alone = vantrel(line);
    EXPECT_EQ(alone.status, 1) << alone.out;
    EXPECT_NE(alone.out.find(c.shown), std::string::npos) << alone.out;
    const Result then = vantrel(line + " -c 'ARM -x NEXT'");
    EXPECT_EQ(then.status, 0) << then.out;
    EXPECT_NE(then.out.find(std::string(c.shown) + "\n*\n*NEXT\nnext ran\n"), std::string::npos)
        << then.out;
  }
}

TEST_F(ArmScriptTest, ALineThatSucceedsReturnsItsProgramsReturnCode) {
  put("THREE.AXE", ArmImage{}.print("three\r\n").exit(3).bytes());
  struct Case {
    const char* line;
    int status;
  };
  const Case cases[] = {{"NEXT", 0}, {"CD ARM", 0}, {"THREE", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Result r = vantrel(std::string("-c 'ARM -x ") + c.line + "' -c 'ARM -x NEXT'");
    EXPECT_NE(r.out.find("*NEXT\nnext ran\n"), std::string::npos) << r.out;
    EXPECT_EQ(vantrel(std::string("-c 'ARM -x ") + c.line + "'").status, c.status);
  }
}

// A command file run with EXEC goes on feeding lines after its own line has ended: ARM returns
// once the last of them has finished, with the worst status among them.
TEST_F(ArmScriptTest, AnExecFileRunsToItsEndAndItsWorstLineCounts) {
  put("UNDEF.AXE", ArmImage{}.word(0xE7F000F0).bytes());
  const std::string good = "NEXT\r\nNEXT one\r\n", bad = "NEXT\r\nUNDEF\r\nNEXT two\r\n";
  put("GOOD", std::vector<uint8_t>(good.begin(), good.end()));
  put("BAD", std::vector<uint8_t>(bad.begin(), bad.end()));
  struct Case {
    const char* file;
    int status;
    const char* last;
  };
  for (const Case& c :
       {Case{"GOOD", 0, "*NEXT one\nnext ran\n"}, Case{"BAD", 1, "*NEXT two\nnext ran\n"}}) {
    SCOPED_TRACE(c.file);
    const std::string line = std::string("-c 'ARM -x EXEC ") + c.file + "'";
    EXPECT_EQ(vantrel(line).status, c.status);
    const Result then = vantrel(line + " -c 'ARM -x NEXT after'");
    const size_t last = then.out.find(c.last);
    EXPECT_NE(last, std::string::npos) << then.out;
    EXPECT_NE(then.out.find("*NEXT after\nnext ran\n", last), std::string::npos) << then.out;
    EXPECT_EQ(then.status, 0);
  }
}

// A file larger than the card's memory (4 MiB here), or than the whole address space, is
// refused before any of it moves, with an error that says so.
TEST_F(ArmScriptTest, AFileThatCannotFitIsRefusedBeforeAnyOfItMoves) {
  for (const auto& [name, size] : {std::pair{"BIG.AXE", 5ull << 20}, {"HUGE.AXE", 5ull << 30}}) {
    put(name, {});
    fs::resize_file(root_ / "C" / name, size);  // sparse: nothing written
  }
  const fs::path trace = root_ / "trace.txt";
  for (const char* line : {"BIG", "HUGE", "LOAD BIG.AXE 8000"}) {
    SCOPED_TRACE(line);
    const Result r = vantrel("--trace " + trace.string() + " -c 'ARM -x " + line + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Does not fit in coprocessor memory"), std::string::npos) << r.out;
    std::ifstream t(trace);
    const std::string wire{std::istreambuf_iterator<char>(t), {}};
    EXPECT_NE(wire.find("CLINO"), std::string::npos);
    EXPECT_EQ(wire.find("transfer type 1"), std::string::npos) << wire;
  }
  EXPECT_NE(vantrel("-c 'ARM -x BIG'")
                .out.find("OSCLI: 'BIG' does not fit in the coprocessor's "
                          "memory."),
            std::string::npos);
}

// At the DOS prompt the end of the input ends the session with status 0; inside a program
// that still waits for a key it is a run cut short, which a script must be able to see.
TEST_F(ArmScriptTest, InputThatEndsInsideAProgramSwitchesOffWithStatus3AndSaysWhy) {
  put("READC.AXE", ArmImage{}.word(0xEF000004).exit().bytes());  // OS_ReadC, then exit
  struct Case {
    const char* what;
    std::string commands, keys;
  };
  const Case cases[] = {
      {"a coprocessor program waiting for a key", "-c 'ARM -x READC'", ""},
      {"the coprocessor's prompt", "-c ARM", ""},
      {"the coprocessor's prompt after piped keys", "-c ARM", "NEXT\\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = vantrel(c.commands, c.keys);
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("vantrel: the input ended while ARM was still running\n"),
              std::string::npos)
        << r.out;
  }
  const Result at_prompt = vantrel("", "ARM -x NEXT\\r", "-a");
  EXPECT_EQ(at_prompt.status, 0) << at_prompt.out;
  EXPECT_NE(at_prompt.out.find("next ran"), std::string::npos) << at_prompt.out;
}

}  // namespace
}  // namespace programs::testing
