// The disassembler reads every word as binutils' objdump does, and words the core refuses as
// undefined.
#include "card/cpu/disassemble.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "card/cpu/decode.h"

namespace card::cpu::test {
namespace {

// Holds the disassembler to objdump's spelling in two ways. A fixed table pairs words with their
// exact text, including words that must read as undefined. A random test draws words the core
// accepts, has one objdump process read them all from a temporary file, and compares the texts
// word by word. Code is placed from kAt on, because branches and pc-relative loads print an
// absolute address: ldr r0, [pc, #8] at 8000h shows 8000h + 8 + 8 = 8010h. Without output from
// objdump the random test is skipped and only the table checks anything.
constexpr uint32_t kAt = 0x8000;

// The text has to match to the character, with the tab after the mnemonic and any trailing @
// comment.
struct Case {
  uint32_t word;
  const char* text;
};

// objdump's text for each word at 8000h, and the core's refusals.
constexpr Case kCases[] = {
    {0xe1a00001, "mov\tr0, r1"},
    {0xe3b004ff, "movs\tr0, #-16777216\t@ 0xff000000"},
    {0xe2a92668, "adc\tr2, r9, #104, 12\t@ 0x6800000"},
    {0x00810182, "addeq\tr0, r1, r2, lsl #3"},
    {0xe0410332, "sub\tr0, r1, r2, lsr r3"},
    {0xe27ef000, "rsbs\tpc, lr, #0"},
    {0xe3510000, "cmp\tr1, #0"},
    {0xe1310062, "teq\tr1, r2, rrx"},
    {0xe3e00000, "mvn\tr0, #0"},
    {0xe1800461, "orr\tr0, r0, r1, ror #8"},
    {0xe1a00000, "nop\t\t\t@ (mov r0, r0)"},
    {0xe1a00102, "lsl\tr0, r2, #2"},
    {0xe1b00041, "asrs\tr0, r1, #32"},
    {0xe1a03f71, "ror\tr3, r1, pc"},
    {0xe1a00061, "rrx\tr0, r1"},
    {0xe5910004, "ldr\tr0, [r1, #4]"},
    {0xe4110004, "ldr\tr0, [r1], #-4"},
    {0xe5b10004, "ldr\tr0, [r1, #4]!"},
    {0xe7510102, "ldrb\tr0, [r1, -r2, lsl #2]"},
    {0xe6c10002, "strb\tr0, [r1], r2"},
    {0xe59f0008, "ldr\tr0, [pc, #8]\t@ 0x8010"},
    {0xe51ff004, "ldr\tpc, [pc, #-4]\t@ 0x8004"},
    {0xe5110000, "ldr\tr0, [r1, #-0]"},
    {0xe4910000, "ldr\tr0, [r1], #0"},
    {0xe4b10004, "ldrt\tr0, [r1], #4"},
    {0xe6e10002, "strbt\tr0, [r1], r2"},
    {0xe52d0004, "push\t{r0}\t\t@ (str r0, [sp, #-4]!)"},
    {0xe49d0004, "pop\t{r0}\t\t@ (ldr r0, [sp], #4)"},
    {0xe50b5fd7, "str\tr5, [fp, #-4055]\t@ 0xfffff029"},
    {0xe1d100b2, "ldrh\tr0, [r1, #2]"},
    {0xe13100f2, "ldrsh\tr0, [r1, -r2]!"},
    {0xe05100d1, "ldrsb\tr0, [r1], #-1"},
    {0xe1c100b0, "strh\tr0, [r1]"},
    {0xe15100b0, "ldrh\tr0, [r1, #-0]"},
    {0xe1df00b4, "ldrh\tr0, [pc, #4]\t@ 0x800c"},
    {0xe8bd8030, "pop\t{r4, r5, pc}"},
    {0xe92d4ff0, "push\t{r4, r5, r6, r7, r8, r9, sl, fp, lr}"},
    {0xe8dd000f, "ldm\tsp, {r0, r1, r2, r3}^"},
    {0xe9800002, "stmib\tr0, {r1}"},
    {0xe8100006, "ldmda\tr0, {r1, r2}"},
    {0xe8a1000f, "stmia\tr1!, {r0, r1, r2, r3}"},
    {0xe881000f, "stm\tr1, {r0, r1, r2, r3}"},
    {0xe8bd0001, "ldmfd\tsp!, {r0}"},
    {0xe8cf598e, "stmia\tpc, {r1, r2, r3, r7, r8, fp, ip, lr}^"},
    {0xeafffffe, "b\t0x8000"},
    {0xeb00003e, "bl\t0x8100"},
    {0x1bfffffc, "blne\t0x7ff8"},
    {0xef123456, "svc\t0x00123456"},
    {0xe0000291, "mul\tr0, r1, r2"},
    {0xe0303291, "mlas\tr0, r1, r2, r3"},
    {0xe0810392, "umull\tr0, r1, r2, r3"},
    {0xe0f10392, "smlals\tr0, r1, r2, r3"},
    {0x00c10392, "smulleq\tr0, r1, r2, r3"},
    {0xe1020091, "swp\tr0, r1, [r2]"},
    {0xe1420091, "swpb\tr0, r1, [r2]"},
    {0xe10f0000, "mrs\tr0, CPSR"},
    {0xe14f0000, "mrs\tr0, SPSR"},
    {0xe129f000, "msr\tCPSR_fc, r0"},
    {0xe368f20f, "msr\tSPSR_f, #-268435456\t@ 0xf0000000"},
    {0xe321f013, "msr\tCPSR_c, #19"},
    {0xe120f000, "msr\tCPSR_, r0"},
    // Refused: ARMv4T and later, unpredictable forms (an empty list, write-back with the user
    // bank), the NV condition, coprocessors.
    {0xe12fff1e, "undefined\t0xe12fff1e"},
    {0xf3a00001, "undefined\t0xf3a00001"},
    {0xe8900000, "undefined\t0xe8900000"},
    {0xe1c000d0, "undefined\t0xe1c000d0"},
    {0xee000010, "undefined\t0xee000010"},
    {0xe6000010, "undefined\t0xe6000010"},
    {0xe8fd000f, "undefined\t0xe8fd000f"},
};

TEST(Disassemble, WordsOfEveryClass) {
  // Each word is read at kAt whatever its row, so rows can be added or moved without changing the
  // addresses in others.
  for (const Case& c : kCases) EXPECT_EQ(disassemble(c.word, kAt), c.text) << std::hex << c.word;
}

// The text objdump prints for each word of a raw little-endian file loaded at kAt, or
// nothing when it cannot be run.
std::vector<std::string> objdump(const std::vector<uint32_t>& words) {
  // The process id keeps test processes running side by side from overwriting each other's file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vantrel-disassemble-" + std::to_string(getpid()));
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before objdump opens it. The words go out in the host's byte order, so the little-endian
  // file needs a little-endian host.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(words.data()),
             static_cast<std::streamsize>(words.size() * 4));
  const std::string command = std::string(ARM_OBJDUMP) +
                              " -D -b binary -marm --adjust-vma=" + std::to_string(kAt) + " " +
                              file.string();
  std::vector<std::string> lines;
  // A failed popen leaves the list empty, and so does a shell that finds no such program, as its
  // message goes to stderr.
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) {
      std::string line(buf);
      const size_t colon = line.find(":\t");
      // Instruction lines are indented and have a colon and tab after the address. The file name
      // and section headings fail one of these tests.
      if (colon == std::string::npos || line[0] != ' ') continue;
      line = line.substr(colon + 2);
      line.erase(line.find_last_not_of('\n') + 1);
      // "e1a00001 \tmov\tr0, r1" becomes "mov\tr0, r1", the form disassemble() returns. Without a
      // tab, npos + 1 wraps to 0 and nothing is erased.
      line.erase(0, line.find('\t') + 1);  // the word itself
      lines.push_back(line);
    }
    pclose(p);
  }
  std::filesystem::remove(file);
  return lines;
}

std::string without(std::string text, const std::string& part) {
  const size_t at = text.find(part);
  return at == std::string::npos ? text : text.erase(at, part.size());
}

// Random words the core runs, across every class and condition, read as objdump reads them.
// Words that objdump calls undefined (fields that should be zero, which the core ignores)
// and its unpredictable marks are passed over.
TEST(Disassemble, AgreesWithObjdump) {
  // The fixed seed gives the same words on every run, so a reported difference can be reproduced.
  std::mt19937 rng(2024);
  std::vector<uint32_t> words;
  while (words.size() < 20000) {
    const uint32_t w = static_cast<uint32_t>(rng());
    // Three draws in four get condition 14 (always); the rest take 0 to 14 evenly. Condition 15 is
    // never drawn, as the core refuses it.
    const uint32_t op = (w & 0x0FFFFFFF) | (rng() % 4 ? 14u : uint32_t(rng() % 15)) << 28;
    if (defined(op)) words.push_back(op);
  }
  const std::vector<std::string> theirs = objdump(words);
  if (theirs.empty()) GTEST_SKIP() << "no " << ARM_OBJDUMP;
  // Texts are paired with words by index, so one line missing from objdump's output would shift
  // all those after it.
  ASSERT_EQ(theirs.size(), words.size());
  int differences = 0;
  // Ten differences are enough to show a pattern; one wrong class could otherwise report
  // thousands.
  for (size_t i = 0; i < words.size() && differences < 10; ++i) {
    if (theirs[i].find("<UNDEFINED>") != std::string::npos) continue;
    const std::string expected = without(theirs[i], "\t@ <UNPREDICTABLE>");
    // The address follows the word's place in the file: word 3 lies at 8000h + 12 = 800Ch, where
    // objdump also sees it.
    const std::string ours = disassemble(words[i], kAt + 4 * uint32_t(i));
    if (ours == expected) continue;
    ++differences;
    ADD_FAILURE() << std::hex << words[i] << ": ours \"" << ours << "\", objdump \"" << expected
                  << "\"";
  }
}

}  // namespace
}  // namespace card::cpu::test
