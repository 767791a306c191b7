/*
 * Turns the measured figures into a table of goals met or missed. A constant list of rows names
 * the keys under which the benchmarks store their values, and printing walks that list, looks up
 * figure, best and reference, and judges the figure against the row's target. Lookups that find
 * nothing leave placeholder text, so a partial run still prints complete rows.
 */
#include "results_table.h"

#include <cstdio>

namespace bench {

namespace {

// How a figure meets its goal: a rate at least so much, a share of the reference at least
// so much, or a cost at most so much.
enum class Goal { AtLeast, ShareAtLeast, AtMost };

struct Row {
  const char* measure;
  const char* figure_key;
  const char* reference_key;  // null: the goal stands alone
  const char* reference_name;
  // Display only: the goal test uses unscaled values, so a start of 0.042 s prints as 42.00 ms but
  // is compared with 0.050.
  double scale;  // the figure and the reference are shown divided by this
  const char* unit;
  Goal goal;
  // A fraction of the reference for ShareAtLeast, otherwise in the figure's unscaled unit.
  // goal_text repeats it by hand, so change both together.
  double target;
  const char* goal_text;
};

constexpr Row kRows[] = {
    {"File load, 16 MiB (OSFILE)", "load", "host_read", "host read + memcpy", 1e6, "MB/s",
     Goal::ShareAtLeast, 1.0 / 40, ">= 1/40 of reference"},
    {"File save, 16 MiB (OSFILE)", "save", "host_write", "host write", 1e6, "MB/s",
     Goal::ShareAtLeast, 1.0 / 40, ">= 1/40 of reference"},
    {"OS_Byte calls", "osbyte", nullptr, "", 1e6, "M/s", Goal::AtLeast, 1e6, ">= 1 M/s"},
    {"Text through the VDU", "text", nullptr, "", 1e6, "MB/s", Goal::AtLeast, 30e6, ">= 30 MB/s"},
    {"DHRY.AXE on the card", "dhry", "dhry_native", "native -O2", 1e6, "M Dhry/s",
     Goal::ShareAtLeast, 0.1, ">= 1/10 of equal work"},
    {"Card instructions (DHRY)", "mips", nullptr, "", 1e6, "M/s", Goal::AtLeast, 300e6,
     ">= 300 M/s"},
    {"Start to the * prompt", "start", nullptr, "", 1e-3, "ms", Goal::AtMost, 0.050, "<= 50 ms"},
    {"Peak memory at start", "start_peak", nullptr, "", 1 << 20, "MiB", Goal::AtMost, 64 << 20,
     "<= 64 MiB"},
};

}  // namespace

const double* Results::find(const std::string& key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void Results::print() const {
  std::printf("\n%-28s %14s %14s  %-30s %9s  %-22s %s\n", "Measure", "Figure", "Best", "Reference",
              "Ratio", "Goal", "Met");
  for (const Row& row : kRows) {
    const double* figure = find(row.figure_key);
    // The suffix must match the one the three-argument set() appends; figures stored without a
    // best, such as mips, keep the "-".
    const double* best = find(std::string(row.figure_key) + ".best");
    const double* reference = row.reference_key ? find(row.reference_key) : nullptr;
    char figure_text[32] = "not run", best_text[32] = "-", reference_text[48] = "-",
         ratio_text[16] = "-";
    if (figure)
      std::snprintf(figure_text, sizeof figure_text, "%.2f %s", *figure / row.scale, row.unit);
    if (figure && best)
      std::snprintf(best_text, sizeof best_text, "%.2f %s", *best / row.scale, row.unit);
    if (reference)
      std::snprintf(reference_text, sizeof reference_text, "%.2f %s %s", *reference / row.scale,
                    row.unit, row.reference_name);
    const bool share = row.goal == Goal::ShareAtLeast;
    double value = 0;
    // A share needs a reference above zero, which also keeps the division below defined.
    bool known = figure && (!share || (reference && *reference > 0));
    if (known) value = share ? *figure / *reference : *figure;
    if (known && share) std::snprintf(ratio_text, sizeof ratio_text, "%.4f", value);
    // Without the known test, a missing AtMost figure would pass with its initial 0. For load, 100
    // MB/s against 2000 gives 0.05, which meets 1/40 (0.025).
    const bool met =
        known && (row.goal == Goal::AtMost ? value <= row.target : value >= row.target);
    std::printf("%-28s %14s %14s  %-30s %9s  %-22s %s\n", row.measure, figure_text, best_text,
                reference_text, ratio_text, row.goal_text,
                known ? (met ? "yes" : "NO") : "unknown");
  }
}

}  // namespace bench
