// What a start pays for its glyphs: making them with FreeType's distance fields, against reading
// them back from the glyph cache. Each iteration starts a fresh atlas on the system fonts (its
// texture, the built-in shapes, the two DejaVu faces opened), then asks for the glyphs of the
// workload in regular and bold: the 95 printable ASCII characters, or the CJK and Hangul
// characters of the shipped rival names (from the fallback font).
//
//   taskset -c 9 ./build/release/bench/bench_glyphs --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/ui/atlas.h"

using namespace platform;

namespace {

std::u32string workload(int which) {
  if (which == 1) return U"陽翔美咲서연";
  std::u32string ascii;
  for (char32_t c = 32; c < 127; ++c) ascii += c;
  return ascii;
}

void askAll(UiAtlas& atlas, const std::u32string& text) {
  for (bool bold : {false, true})
    for (char32_t cp : text) benchmark::DoNotOptimize(atlas.glyph(cp, bold).advance);
}

// Only the atlas and its fonts: what every start pays whether or not it has a cache.
void BM_AtlasStart(benchmark::State& state) {
  for (auto _ : state) {
    UiAtlas atlas;
    benchmark::DoNotOptimize(atlas.loadFonts(UiAtlas::systemFonts()));
  }
}

void BM_GlyphsRendered(benchmark::State& state) {
  const std::u32string text = workload(static_cast<int>(state.range(0)));
  int rendered = 0;
  for (auto _ : state) {
    UiAtlas atlas;
    atlas.loadFonts(UiAtlas::systemFonts());
    askAll(atlas, text);
    rendered = atlas.glyphsRendered();
  }
  state.counters["glyphsRendered"] = rendered;
}

void BM_GlyphsFromCache(benchmark::State& state) {
  const std::u32string text = workload(static_cast<int>(state.range(0)));
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bench-glyphs-" + std::to_string(state.range(0)) + ".cache");
  {
    UiAtlas atlas;
    atlas.loadFonts(UiAtlas::systemFonts());
    std::filesystem::remove(file);
    atlas.useCache(file);
    askAll(atlas, text);
    if (!atlas.saveCache()) state.SkipWithError("cannot write the cache");
  }
  int rendered = 0;
  for (auto _ : state) {
    UiAtlas atlas;
    atlas.loadFonts(UiAtlas::systemFonts());
    if (!atlas.useCache(file)) state.SkipWithError("the cache was not read");
    askAll(atlas, text);
    rendered = atlas.glyphsRendered();
  }
  state.counters["glyphsRendered"] = rendered;
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_AtlasStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphsRendered)->Arg(0)->Arg(1)->ArgName("cjk")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphsFromCache)->Arg(0)->Arg(1)->ArgName("cjk")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
