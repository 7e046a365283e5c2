// The median of a benchmark's measures, which the benchmarks that take
// several figures in one iteration report: robust against the odd slow
// round of a loaded machine.

#ifndef BENCH_MEDIAN_H
#define BENCH_MEDIAN_H

#include <algorithm>
#include <vector>

// The middle value (the upper one of an even count); 0 for no values.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + long(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

#endif  // BENCH_MEDIAN_H
