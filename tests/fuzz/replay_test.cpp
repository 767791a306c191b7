// Every input kept in fuzz/regressions/<target>/ replays through its target without a fault:
// the faults the fuzzers once found stay fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "fuzz/targets.h"

namespace fuzz {

// A target by its name in test listings and failures, not by its bytes.
static void PrintTo(const Entry& e, std::ostream* os) {
  *os << e.name;
}

namespace {

class Replay : public ::testing::TestWithParam<Entry> {};

TEST_P(Replay, KeptInputsRunClean) {
  const std::filesystem::path dir =
      std::filesystem::path(VANTREL_FUZZ_REGRESSIONS) / GetParam().name;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no inputs kept for " << GetParam().name;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    SCOPED_TRACE(file.path().string());
    GetParam().fn(bytes.data(), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fuzz
