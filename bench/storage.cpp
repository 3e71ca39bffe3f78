// Store writes per second on the SQLite file, each write committed on its own as the game does
// it (a coin pickup is one write), with both durability settings; reads and the in-memory store
// for scale. Rates are per wall-clock second, since the writes wait on the file system. The file
// lives in $GRAZERS_BENCH_DIR, else in the system's temporary folder.
//
//   build/release/bench/bench_storage
#include "platform/storage/storage.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("GRAZERS_BENCH_DIR");
    std::string tmpl = (base && *base ? fs::path(base) : fs::temp_directory_path()) / "grazers-bench-XXXXXX";
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_SqliteSetInt(benchmark::State& state) {
  BenchDir dir;
  SqliteStore store(dir.path() / "store.sqlite3", static_cast<Durability>(state.range(0)));
  int coins = 0;
  for (auto _ : state) store.setInt("_coins", ++coins);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(store.file().parent_path().parent_path().string());
}
BENCHMARK(BM_SqliteSetInt)
    ->ArgName("powerLoss")
    ->Arg(static_cast<int>(Durability::ProcessCrash))
    ->Arg(static_cast<int>(Durability::PowerLoss))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The best-share record rewritten at the end of a match: a text of a few dozen bytes.
void BM_SqliteSetString(benchmark::State& state) {
  BenchDir dir;
  SqliteStore store(dir.path() / "store.sqlite3", static_cast<Durability>(state.range(0)));
  std::string record = ",#0=12.5,#1=47.33333,#2=100,#3=0,#4=66.66666";
  for (auto _ : state) {
    record.back() = static_cast<char>('0' + state.iterations() % 10);
    store.setString("playerBestProgress", record);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetString)
    ->ArgName("powerLoss")
    ->Arg(static_cast<int>(Durability::ProcessCrash))
    ->Arg(static_cast<int>(Durability::PowerLoss))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_SqliteGetInt(benchmark::State& state) {
  BenchDir dir;
  SqliteStore store(dir.path() / "store.sqlite3");
  for (int i = 0; i < 6; ++i) store.setInt("key" + std::to_string(i), i);
  store.setInt("_coins", 12);
  for (auto _ : state) benchmark::DoNotOptimize(store.getInt("_coins"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteGetInt);

void BM_MemorySetInt(benchmark::State& state) {
  MemoryStore store;
  int coins = 0;
  for (auto _ : state) store.setInt("_coins", ++coins);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemorySetInt);

void BM_SqliteOpenWithProgress(benchmark::State& state) {
  BenchDir dir;
  const fs::path file = dir.path() / "store.sqlite3";
  {
    SqliteStore seed(file);
    seed.setInt("level", 12);
    seed.setInt("_coins", 340);
    seed.setString("_lvlUnlock", "#0$,#1$,#2$,#3$");
    seed.setString("playerBestProgress", ",#0=12.5,#1=47.33333,#2=100");
  }
  for (auto _ : state) {
    SqliteStore store(file);
    benchmark::DoNotOptimize(store.getInt("_coins"));
  }
}
BENCHMARK(BM_SqliteOpenWithProgress)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
