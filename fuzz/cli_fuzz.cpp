// Arbitrary star-command lines, one after another as a coprocessor would send them (cut at
// carriage returns, at most 127 characters each), on a drive of their own. Every line must end
// with its reply and the heap must stay whole.
#include <string>

#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/cli/cli.h"
#include "resident/filing/names.h"
#include "resident/heap.h"

namespace fuzz {

namespace {
constexpr int kLines = 8;
}

void fuzz_cli(const uint8_t* data, size_t size) {
  static ResidentHost host(ScratchDrive::Seed::Files);
  host.input([&] {
    resident::Zembrin& z = host.z();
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
