// The ARM core's speed on gcc-built code: Dhrystone 1.1 on the core and the same source built
// for the host, with the core's share of native speed printed at the end of the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/dhry.h"
#include "card/cpu/arm.h"
#include "card/cpu/program_host.h"

namespace {

using card::cpu::Arm;
using card::cpu::test::ProgramHost;

constexpr long kRuns = 20000;

std::string native_report;

void collect(void* /*ctx*/, const char* line) {
  native_report += line;
  native_report += '\n';
}

void ignore(void* /*ctx*/, const char* /*line*/) {}

void BM_DhrystoneNative(benchmark::State& state) {
  for (auto _ : state) {
    dhry_check(kRuns, ignore, nullptr);
    benchmark::ClobberMemory();
  }
  native_report.clear();
  dhry_check(kRuns, collect, nullptr);
  state.counters["dhrystones_per_second"] =
      benchmark::Counter(static_cast<double>(kRuns), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DhrystoneArm(benchmark::State& state) {
  Arm arm;
  ProgramHost host(arm, "DHRYBENCH " + std::to_string(kRuns));
  if (!host.load(DHRYBENCH_BINARY, DHRYBENCH_LOAD)) {
    state.SkipWithError("cannot load " DHRYBENCH_BINARY);
    return;
  }
  uint64_t instructions = 0;
  std::string output;
  for (auto _ : state) {
    arm.set_cpsr(card::cpu::kUsr);
    arm.set_reg(15, DHRYBENCH_LOAD);
    const ProgramHost::Outcome o = host.run(uint64_t{1} << 40);
    if (!o.exited) {
      state.SkipWithError("the ARM program did not exit");
      return;
    }
    instructions += o.executed;
    output = o.output;
  }
  if (!native_report.empty() && output != native_report) {
    state.SkipWithError("the ARM's results differ from the host's");
    return;
  }
  state.counters["MIPS"] =
      benchmark::Counter(static_cast<double>(instructions) / 1e6, benchmark::Counter::kIsRate);
  state.counters["dhrystones_per_second"] =
      benchmark::Counter(static_cast<double>(kRuns), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_DhrystoneNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DhrystoneArm)->Unit(benchmark::kMillisecond);

// Prints as usual, and keeps each benchmark's Dhrystones per second for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rates;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto it = run.counters.find("dhrystones_per_second");
      if (it != run.counters.end() && !run.error_occurred) rates[run.benchmark_name()] = it->second;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double native = reporter.rates["BM_DhrystoneNative"];
  const double arm = reporter.rates["BM_DhrystoneArm"];
  if (native > 0 && arm > 0) {
    std::printf("ARM core / native Dhrystone: %.4f (native is %.1f times faster)\n", arm / native,
                native / arm);
  }
  benchmark::Shutdown();
  return 0;
}
