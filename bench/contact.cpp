// The cutter's contact checks on what a grazing session hands them (tests/support/
// grazingDifferences.h: 8 sessions of 8 x 8 chunks, 16 grazers, 400 steps, mostly circles of radius 0.12), in
// their quick forms (field::ShapeCutter) and their reference forms (tests/support/
// referenceContact.h), on every tenth input. The clearance check runs on every raw difference; the exact
// sweep, as in the cutter, only on those the clearance check could not clear. Times are per input checked.
//
//   ./build/<dir>/bench/bench_contact --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <vector>

#include "field/core/contactChecks.h"
#include "tests/support/grazingDifferences.h"
#include "tests/support/referenceContact.h"

namespace {

struct Inputs {
  std::vector<field::Paths> all;        // every raw difference
  std::vector<field::Paths> uncleared;  // those the clearance check could not clear
};

const Inputs& inputs() {
  static const Inputs in = [] {
    Inputs r;
    referenceContact::Checks reference;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
      long k = 0;
      grazingDifferences::session(seed, 8, 16, 400, [&](const field::Paths& raw) {
        // A sample, small enough to stay in the processor's caches as the clipper's fresh output
        // does in the cutter.
        if (k++ % 10 != 0) return;
        r.all.push_back(raw);
        if (reference.needsSecondPass(raw)) r.uncleared.push_back(raw);
      });
    }
    return r;
  }();
  return in;
}

template <class Checks, bool sweep>
void BM_Contact(benchmark::State& state) {
  const std::vector<field::Paths>& set = sweep ? inputs().uncleared : inputs().all;
  Checks checks;
  long long yes = 0;
  for (auto _ : state) {
    for (const field::Paths& p : set) yes += sweep ? checks.sweepSeesContact(p) : checks.needsSecondPass(p);
  }
  benchmark::DoNotOptimize(yes);
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(set.size()));
  state.counters["ns_per_input"] = benchmark::Counter(
      static_cast<double>(state.iterations() * static_cast<long long>(set.size())),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  state.counters["inputs"] = static_cast<double>(set.size());
  state.counters["true_share"] =
      static_cast<double>(yes) / static_cast<double>(state.iterations() * static_cast<long long>(set.size()));
}

BENCHMARK(BM_Contact<referenceContact::Checks, false>)
    ->Name("clearance/reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contact<field::ContactChecks, false>)->Name("clearance/quick")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contact<referenceContact::Checks, true>)->Name("sweep/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contact<field::ContactChecks, true>)->Name("sweep/quick")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
