#pragma once
// What the benchmarks that print a table of their own share: the run, then the table, and the
// order statistics the tables give.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace benchsupport {

// Runs the registered benchmarks as the library's own main does, then prints the summary.
inline int runThenSummarise(int argc, char** argv, void (*summary)()) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  summary();
  return 0;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The nearest-rank percentile: the smallest value with at least p % of the values at or below it.
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double rank = std::ceil(p / 100 * static_cast<double>(v.size()));
  const auto i = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
  return v[std::min(i, v.size() - 1)];
}

}  // namespace benchsupport
