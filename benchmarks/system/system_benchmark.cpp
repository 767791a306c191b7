// The whole system's speed: coprocessor programs run by `vantrel` (boot, ZEMBRIN, ARM -X).
// Each measure is the difference between a run doing the work and one doing everything else,
// beside the host doing the same work natively. Both sides are timed in the CPU time they
// used (vantrel runs one thread), so other work on a shared machine moves the figures little;
// only the start is wall time, as a user waits for it. Ends with one table of figures and
// goals.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/dhry.h"
#include "card/cpu/arm.h"
#include "card/cpu/program_host.h"
#include "results_table.h"
#include "vantrel_run.h"

extern "C" void dhry_equal_work_run(const dhry_env* env);

namespace fs = std::filesystem;

namespace {

using bench::RunResult;

constexpr uint32_t kFileBytes = 16u << 20;
// Loads or saves of the file in each session, so that the work outweighs the start.
constexpr int kFileRuns = 4;
constexpr unsigned kOsCalls = 1000000;
constexpr unsigned kTextBytes = 10000000;
constexpr int kDhryRuns = 10;
constexpr int kNativeDhryRuns = 400;
constexpr const char* kCardMemory = "32";

bench::Results results;

// BENCH.AXE's byte pattern.
uint8_t pattern(uint32_t i) {
  return uint8_t(i * 7 + (i >> 8));
}

// What BENCH.AXE prints after moving n bytes of the pattern.
std::string sum_line(const char* verb, uint32_t n) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += pattern(i);
  return std::string(verb) + " " + std::to_string(n) + " sum " + std::to_string(sum);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A home folder and a C: drive holding the benchmark programs in C:\ARM\LIBRARY\.
class Sandbox {
 public:
  Sandbox() {
    fs::create_directories(home());
    fs::create_directories(drive() / "ARM" / "LIBRARY");
    fs::copy_file(BENCH_BINARY, drive() / "ARM" / "LIBRARY" / "BENCH.AXE");
    fs::copy_file(DHRY_BINARY, drive() / "ARM" / "LIBRARY" / "DHRY.AXE");
  }

  fs::path home() const { return root_.path() / "HOME"; }
  fs::path drive() const { return root_.path() / "C"; }

  // Boots, loads ZEMBRIN and runs the command lines; the options go before them.
  RunResult run(const std::vector<std::string>& lines, std::vector<std::string> options) const {
    options.insert(options.end(), {"--plain", "--drive", "C=" + drive().string(), "-c", "ZEMBRIN"});
    for (const std::string& line : lines) options.insert(options.end(), {"-c", line});
    return bench::run_vantrel(VANTREL_BINARY, options, home());
  }

  void write_pattern_file(const std::string& name) const {
    std::vector<char> data(kFileBytes);
    for (uint32_t i = 0; i < kFileBytes; ++i) data[i] = char(pattern(i));
    std::ofstream(drive() / name, std::ios::binary)
        .write(data.data(), std::streamsize(data.size()));
  }

 private:
  bench::TempFolder root_;
};

// Runs `ARM -X base` and `ARM -X work`, each `times` times in one session, on a card with
// room for the file measures, and gives the CPU time the work took beyond the base, or fails the
// benchmark when the work's output lacks `expected`.
bool work_seconds(benchmark::State& state, const Sandbox& box, const std::string& base,
                  const std::string& work, const std::string& expected, double& seconds,
                  std::vector<std::string> options, int times = 1) {
  options.insert(options.end(), {"--card-memory", kCardMemory});
  const RunResult b = box.run(std::vector<std::string>(times, "ARM -X " + base), options);
  const RunResult w = box.run(std::vector<std::string>(times, "ARM -X " + work), options);
  if (b.status != 0 || w.status != 0 || w.output.find(expected) == std::string::npos) {
    state.SkipWithError(
        ("ARM -X " + work + " did not print " + expected + ":\n" + w.output).c_str());
    return false;
  }
  seconds = w.cpu_seconds - b.cpu_seconds;
  return true;
}

// Runs every iteration with `once`, which gives the seconds one piece of work took, or a
// negative value once it has failed the benchmark; records the units of work a second.
// The figure is the median iteration's, so that one slow or lucky run does not move it, and
// the best iteration's is kept beside it.
// The middle of the seconds, which it sorts.
double median(std::vector<double>& seconds) {
  std::sort(seconds.begin(), seconds.end());
  const size_t n = seconds.size();
  return n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
}

template <class Once>
void record_rate(benchmark::State& state, double units, const char* key, Once once) {
  std::vector<double> seconds;
  for (auto _ : state) {
    const double s = once();
    if (s < 0) return;
    state.SetIterationTime(std::max(s, 1e-9));
    seconds.push_back(std::max(s, 1e-9));
  }
  const double middle = median(seconds);
  results.set(key, units / middle, units / seconds.front());
}

double cpu_now() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The CPU seconds the host takes for work(), in the kernel as well as its own code.
template <class Work>
double host_seconds(Work work) {
  const double start = cpu_now();
  work();
  benchmark::ClobberMemory();
  return cpu_now() - start;
}

// The rate of the work that `ARM -X work` does beyond `ARM -X base`, each run `times` times in
// one session.
void measure_rate(benchmark::State& state, const Sandbox& box, const std::string& base,
                  const std::string& work, const std::string& expected, double units,
                  const char* key, const std::vector<std::string>& options = {}, int times = 1) {
  record_rate(state, units * times, key, [&] {
    double s = 0;
    return work_seconds(state, box, base, work, expected, s, options, times) ? s : -1;
  });
}

void BM_FileLoad(benchmark::State& state) {
  Sandbox box;
  box.write_pattern_file("BLOB");
  measure_rate(state, box, "BENCH SUM " + std::to_string(kFileBytes), "BENCH LOAD BLOB",
               sum_line("loaded", kFileBytes), kFileBytes, "load", {}, kFileRuns);
}

void BM_FileSave(benchmark::State& state) {
  Sandbox box;
  const std::string n = std::to_string(kFileBytes);
  measure_rate(state, box, "BENCH FILL " + n, "BENCH SAVE BLOB " + n, sum_line("saved", kFileBytes),
               kFileBytes, "save", {}, kFileRuns);
  const std::string saved = read_file(box.drive() / "BLOB");
  bool same = saved.size() == kFileBytes;
  for (uint32_t i = 0; same && i < kFileBytes; ++i) same = uint8_t(saved[i]) == pattern(i);
  if (!same) state.SkipWithError("the saved file differs from the ARM's memory");
}

void BM_OsByte(benchmark::State& state) {
  Sandbox box;
  measure_rate(state, box, "BENCH BYTE 0", "BENCH BYTE " + std::to_string(kOsCalls),
               "made " + std::to_string(kOsCalls) + " calls", kOsCalls, "osbyte");
}

// Without the console's echo the text ends in video memory only; the screen dump at power off
// shows that the last line arrived.
void BM_Text(benchmark::State& state) {
  Sandbox box;
  const fs::path dump = box.home() / "screen.txt";
  const std::vector<std::string> options = {"--no-echo", "--screen-dump", dump.string()};
  measure_rate(state, box, "BENCH TEXT 0", "BENCH TEXT " + std::to_string(kTextBytes), "",
               kTextBytes, "text", options);
  char last[16];
  std::snprintf(last, sizeof last, "%010u....", kTextBytes / 80);
  if (read_file(dump).find(last) == std::string::npos)
    state.SkipWithError("the last line of text is not on the screen");
}

// The instructions one run of DHRY.AXE takes, counted on a bare core whose clock stands still.
double instructions_per_dhry_run() {
  card::cpu::Arm arm;
  card::cpu::test::ProgramHost host(arm, "DHRY", [](uint32_t swi, card::cpu::Arm& a) {
    if ((swi & ~0x20000u) != 0x07 || a.reg(0) != 1) return false;
    const uint8_t clock[5] = {};
    return a.write_block(a.reg(1), clock, sizeof clock);
  });
  if (!host.load(DHRY_BINARY, DHRY_LOAD)) return 0;
  const card::cpu::test::ProgramHost::Outcome o = host.run(uint64_t{1} << 40);
  return o.exited ? double(o.executed) : 0;
}

// DHRY.AXE's 50000 passes, run kDhryRuns times in one session against as many runs of a
// program that does nothing.
void BM_DhrystoneCard(benchmark::State& state) {
  Sandbox box;
  double total = 0;
  record_rate(state, double(DHRY_LOOPS) * kDhryRuns, "dhry", [&] {
    double s = 0;
    if (!work_seconds(state, box, "BENCH BYTE 0", "DHRY",
                      "time for " + std::to_string(DHRY_LOOPS) + " passes", s, {}, kDhryRuns))
      return -1.0;
    total += s;
    return s;
  });
  if (const double per_run = instructions_per_dhry_run(); per_run > 0 && total > 0)
    results.set("mips", per_run * kDhryRuns * double(state.iterations()) / total);
}

// The same source built for the host to do the card's work (-O2, its string calls made), its
// timing and output left out.
void BM_DhrystoneNative(benchmark::State& state) {
  const dhry_env env = {[](void*) { return 0L; }, [](void*, const char*) {}, nullptr};
  record_rate(state, double(DHRY_LOOPS) * kNativeDhryRuns, "dhry_native", [&] {
    return host_seconds([&] {
      for (int i = 0; i < kNativeDhryRuns; ++i) dhry_equal_work_run(&env);
    });
  });
}

void BM_HostRead(benchmark::State& state) {
  Sandbox box;
  box.write_pattern_file("BLOB");
  const fs::path path = box.drive() / "BLOB";
  std::vector<char> buffer(kFileBytes), memory(kFileBytes);
  record_rate(state, kFileBytes, "host_read", [&] {
    return host_seconds([&] {
      std::ifstream(path, std::ios::binary).read(buffer.data(), std::streamsize(buffer.size()));
      std::memcpy(memory.data(), buffer.data(), buffer.size());
    });
  });
}

void BM_HostWrite(benchmark::State& state) {
  Sandbox box;
  const fs::path path = box.drive() / "BLOB";
  const std::vector<char> data(kFileBytes, 0x5A);
  record_rate(state, kFileBytes, "host_write", [&] {
    return host_seconds([&] {
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(data.data(), std::streamsize(data.size()));
    });
  });
}

// Boot, ZEMBRIN and ARM until the coprocessor's prompt waits for a key, with the card as it is
// shipped; the input is empty, so the PC switches itself off there, with the status of a run
// whose input ended inside a program.
void BM_Start(benchmark::State& state) {
  constexpr int kInputEndedInProgram = 3;
  Sandbox box;
  std::vector<double> seconds;
  long peak = 0;
  for (auto _ : state) {
    const RunResult r = box.run({"ARM"}, {});
    if (r.status != kInputEndedInProgram || r.output.find("\n*") == std::string::npos) {
      state.SkipWithError(("no prompt:\n" + r.output).c_str());
      return;
    }
    state.SetIterationTime(r.seconds);
    seconds.push_back(r.seconds);
    peak = std::max(peak, r.peak_bytes);
  }
  const double middle = median(seconds);
  results.set("start", middle, seconds.front());
  results.set("start_peak", double(peak));
}

BENCHMARK(BM_HostRead)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileLoad)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostWrite)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileSave)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OsByte)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DhrystoneNative)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DhrystoneCard)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  results.print();
  benchmark::Shutdown();
  return 0;
}
