#pragma once
// What the benchmarks that print a table of their own share: the run, then the table, and the
// order statistics the tables give (platform/core/orderStats.h).
#include <benchmark/benchmark.h>

#include "platform/core/orderStats.h"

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

using platform::median;
using platform::percentile;

}  // namespace benchsupport
