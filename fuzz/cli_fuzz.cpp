// Arbitrary star-command lines, up to three one after another as a coprocessor would send them
// (cut at carriage returns, at most 127 characters each), on a drive of their own. Every line
// must end with its reply and the heap must stay whole.
#include <string>
#include <vector>

#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/cli/cli.h"
#include "resident/filing/names.h"
#include "resident/heap.h"

namespace fuzz {

namespace {
// Enough for two commands that change the state the next one sees (the directory, the
// library, a file, a spool or exec file, the streams) and a third that then depends on both;
// libFuzzer joins inputs and their lines into longer runs of its own, and an input of few
// lines costs less, so that more of them run (and more of the interpreter is reached in the
// same time). Each of the seeds fits.
constexpr int kLines = 3;

// What the card has ready on register 3 as an input begins: the bytes 0 to 255, once. A SAVE
// of up to that much (less the two bytes a transfer from the card drops first) makes its
// file, a longer one meets a card that stops in the middle.
const std::vector<uint8_t>& card_block() {
  static const std::vector<uint8_t> block = [] {
    std::vector<uint8_t> b(256);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
    return b;
  }();
  return block;
}
}  // namespace

void fuzz_cli(const uint8_t* data, size_t size) {
  static ResidentHost host(ScratchDrive::Seed::Files);
  host.input([&] {
    resident::Zembrin& z = host.z();
    host.peer().send(3, card_block());
    std::string line;
    int lines = 0;
    for (size_t i = 0; i <= size && lines < kLines; ++i) {
      if (i < size && data[i] != '\r' && data[i] != '\n' && data[i] != 0) {
        if (line.size() < resident::kMaxName) line += static_cast<char>(data[i]);
        continue;
      }
      if (!host.run([&] { resident::r2_cli(z, line.c_str()); })) break;
      line.clear();
      ++lines;
    }
    if (resident::heap_check(z) != 0) broken("a command left the heap corrupted");
  });
}

}  // namespace fuzz
