// The figures the benchmarks measure, and the one table that sets them against their goals.
#pragma once

#include <map>
#include <string>

namespace bench {

class Results {
 public:
  void set(const std::string& key, double value) { values_[key] = value; }
  // A measure's figure (its median iteration's) and its best iteration's.
  void set(const std::string& key, double median, double best) {
    values_[key] = median;
    values_[key + ".best"] = best;
  }
  // The value set under key, or null.
  const double* find(const std::string& key) const;
  // Prints every measure: figure, best iteration, reference, ratio (of the medians), goal and
  // whether it is met; a measure whose benchmark did not run (or failed) says so.
  void print() const;

 private:
  std::map<std::string, double> values_;
};

}  // namespace bench
