// The ARM core's speed on gcc-built code: Dhrystone 1.1 on the core's two back ends, against
// the same source built for the host (doing equal work, and as -O3 LTO makes it) and against
// qemu-arm running the card's own object code of it. Every row is timed in CPU seconds over
// several repetitions; the summary gives each row's median and best and the ratios of medians.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/dhry.h"
#include "card/cpu/arm.h"
#include "card/cpu/program_host.h"

extern "C" void dhry_equal_work_check(long passes, void (*print)(void* ctx, const char* line),
                                      void* ctx);

namespace {

using card::cpu::Arm;
using card::cpu::Backend;
using card::cpu::test::ProgramHost;

constexpr long kRuns = 20000;          // passes an iteration of the rows run in this process
constexpr long kPeerPasses = 2000000;  // passes a qemu-arm run makes, its start taken off
constexpr int kRepetitions = 7;

std::string native_report;

void collect(void* /*ctx*/, const char* line) {
  native_report += line;
  native_report += '\n';
}

void ignore(void* /*ctx*/, const char* /*line*/) {}

void set_rate(benchmark::State& state, double passes) {
  state.counters["dhrystones_per_second"] =
      benchmark::Counter(passes, benchmark::Counter::kIsIterationInvariantRate);
}

// The same source at -O2 with its library calls made: the work the card does.
void BM_DhrystoneNativeEqualWork(benchmark::State& state) {
  for (auto _ : state) {
    dhry_equal_work_check(kRuns, ignore, nullptr);
    benchmark::ClobberMemory();
  }
  native_report.clear();
  dhry_equal_work_check(kRuns, collect, nullptr);
  set_rate(state, kRuns);
}

// This build's -O3 LTO copy, where GCC inlines Func2 and folds its strcmp of known strings.
void BM_DhrystoneNativeO3Lto(benchmark::State& state) {
  for (auto _ : state) {
    dhry_check(kRuns, ignore, nullptr);
    benchmark::ClobberMemory();
  }
  set_rate(state, kRuns);
}

void BM_DhrystoneArm(benchmark::State& state, Backend backend) {
  Arm arm(4u << 20, backend);
  if (arm.backend() != backend) {
    state.SkipWithError("this host has no translator");
    return;
  }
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
  set_rate(state, kRuns);
}

#ifdef QEMU_ARM
// Runs the peer for passes; returns the CPU seconds it took (user and system), or a negative
// value when it could not run. Its output goes to *out.
double run_peer(long passes, std::string* out) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    const std::string count = std::to_string(passes);
    execl(QEMU_ARM, QEMU_ARM, DHRY_QEMU_PEER, count.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  out->clear();
  char buffer[512];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out->append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// qemu-arm on the card's object code: a long run less a one-pass run (start and translation).
void BM_DhrystoneQemuArm(benchmark::State& state) {
  std::string output, check;
  double total = 0;
  for (auto _ : state) {
    const double whole = run_peer(kPeerPasses, &output), start = run_peer(1, &check);
    if (whole < 0 || start < 0) {
      state.SkipWithError("qemu-arm could not run the peer");
      return;
    }
    state.SetIterationTime(std::max(whole - start, 1e-6));
    total += whole - start;
  }
  std::string expected;
  dhry_equal_work_check(
      kPeerPasses,
      [](void* ctx, const char* line) {
        *static_cast<std::string*>(ctx) += line + std::string("\n");
      },
      &expected);
  if (output != expected) {
    state.SkipWithError("qemu-arm's results differ from the host's");
    return;
  }
  state.counters["dhrystones_per_second"] =
      double(kPeerPasses) * double(state.iterations()) / std::max(total, 1e-6);
}
BENCHMARK(BM_DhrystoneQemuArm)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_DhrystoneNativeEqualWork)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DhrystoneNativeO3Lto)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DhrystoneArm, interpreter, Backend::Interpreter)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DhrystoneArm, jit, Backend::Jit)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

// Prints as usual, and keeps every repetition's Dhrystones a second for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> rates, mips;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name =
          run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      if (const auto it = run.counters.find("dhrystones_per_second"); it != run.counters.end())
        rates[name].push_back(it->second);
      if (const auto it = run.counters.find("MIPS"); it != run.counters.end())
        mips[name].push_back(it->second);
    }
  }
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double best(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Row {
    const char* key;
    const char* label;
  };
  constexpr Row kRows[] = {
      {"BM_DhrystoneNativeEqualWork", "native -O2, library calls made (equal work)"},
      {"BM_DhrystoneNativeO3Lto", "native -O3 LTO (strcmp folded: less work)"},
      {"BM_DhrystoneArm/interpreter", "card, interpreter"},
      {"BM_DhrystoneArm/jit", "card, jit"},
      {"BM_DhrystoneQemuArm", "qemu-arm, the card's object code"},
  };
  std::printf("\nDhrystone passes a second, CPU time, %d repetitions:\n", kRepetitions);
  std::printf("  %-46s %12s %12s %10s\n", "", "median", "best", "MIPS");
  for (const Row& row : kRows) {
    const auto& r = reporter.rates[row.key];
    if (r.empty()) continue;
    const auto& m = reporter.mips[row.key];
    std::printf("  %-46s %12.0f %12.0f %10s\n", row.label, median(r), best(r),
                m.empty() ? "" : std::to_string(static_cast<long>(median(m))).c_str());
  }
  const double native = median(reporter.rates["BM_DhrystoneNativeEqualWork"]);
  const double qemu = median(reporter.rates["BM_DhrystoneQemuArm"]);
  for (const char* backend : {"interpreter", "jit"}) {
    const double card = median(reporter.rates[std::string("BM_DhrystoneArm/") + backend]);
    if (card <= 0) continue;
    if (native > 0)
      std::printf("card %s / native at equal work: 1/%.1f (goal 1/10 or better)\n", backend,
                  native / card);
    if (qemu > 0)
      std::printf("card %s / qemu-arm on the same ARM code: %.2f (goal 1 or more)\n", backend,
                  card / qemu);
  }
  benchmark::Shutdown();
  return 0;
}
