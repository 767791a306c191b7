// The figures the benchmarks measure, and the one table that sets them against their goals.
#pragma once

#include <map>
#include <string>

namespace bench {

class Results {
 public:
  void set(const std::string& key, double value) { values_[key] = value; }
  // The value set under key, or null.
  const double* find(const std::string& key) const;
  // Prints every measure: figure, reference, ratio, goal and whether it is met; a measure
  // whose benchmark did not run (or failed) says so.
  void print() const;

 private:
  std::map<std::string, double> values_;
};

}  // namespace bench
