#pragma once
// Order statistics of a sample, for the figures the program and the benchmarks report: the median
// and the nearest-rank percentile. Both take the values by copy, since they reorder them.
//
//   double m = median(frameTimes);          // the mean of the middle two for an even count
//   double p99 = percentile(frameTimes, 99);
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

// 0 for no values.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  if (values.size() % 2) return values[mid];
  const double upper = values[mid];
  const double lower = *std::max_element(values.begin(), values.begin() + mid);
  return (lower + upper) / 2;
}

// The smallest value with at least p % of the values at or below it; 0 for no values.
inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  const double rank = std::ceil(p / 100 * static_cast<double>(values.size()));
  const std::size_t i = std::min(static_cast<std::size_t>(std::max(rank, 1.0)) - 1, values.size() - 1);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(i), values.end());
  return values[i];
}

}  // namespace platform
