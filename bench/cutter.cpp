// The grass cutter's hot path on a workload that looks like play.
//
// Workload: a 40 x 40 field of 1-unit chunks (one template, layer 8, walls 0.5 deep) and 64
// grazers (rivals, each its own crowd) on seeded random walks at 0.1 units per frame, each
// standing still for 1 s (60 frames) after every 2 s (120 frames) of walking, out of step with
// one another; 3,600 frames at 60 frames per second, at grazing radius 0.12, 0.6 and 1.5. Every
// frame is a full frame of the loop (headless); the cutter's walk is what is timed.
//
// Each radius runs twice on the same walks: the lean path (the cutter as the game runs it) and the
// straightforward path (tests/support/referenceCutter.h: a new clipper per cut, difference then
// simplification, a full rebuild of every touched chunk every frame). The stage times are the
// profiler's phases of the cutter. The table after the benchmark gives milliseconds per frame
// (median and worst), microseconds per hole (one grazer's cut in one frame) split into query,
// clipping, triangulation and mesh/collider rebuild, the chunk cuts skipped, the cuts settled
// without the clipper (misses and covered chunks) and its differences, the chunks at the end, the
// ratio of the two paths and whether their results agree (total grass area within 0.01 %, the same
// claims for every grazer). At the larger radii the grazers clear the field long before the end, so
// the median of all frames is that of an empty field; the median of the busy frames (those in which
// some chunk was rebuilt or emptied) is given beside it. What a player sees most is fresh grass:
// the median and worst of the first 600 frames, while most of the field is still there, come first.
// With repetitions, the medians over them and their ratios close each radius's table (the rest of
// the table is the last repetition's).
//
//   ./build/<dir>/bench/bench_cutter                      # all three radii
//   ./build/<dir>/bench/bench_cutter --benchmark_filter=0.12
#include "field/cutter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animals/AiScript.h"
#include "bench/benchMain.h"
#include "field/soilChunk.h"
#include "match/gameManager.h"
#include "platform/core/log.h"
#include "platform/core/profiler.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/render/meshRenderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "tests/support/referenceCutter.h"

using namespace platform;

namespace {

constexpr int kSide = 40;
constexpr int kGrazers = 64;
constexpr int kFrames = 3600;
constexpr int kWalkFrames = 120;
constexpr int kStillFrames = 60;
constexpr int kFreshFrames = 600;  // the start of the run, while most of the grass is still there
constexpr float kStep = 0.1f;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr std::uint32_t kSeed = 20240611;

using Clock = std::chrono::steady_clock;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// "g" followed by the number (spelled out this way, as "text" + std::to_string trips a false
// warning of the compiler).
std::string grazerName(int g) {
  std::string s("g");
  s += std::to_string(g);
  return s;
}

Template chunkTemplate() {
  return Template("Chunk", [](GameObject& root) {
    root.setLayer(8);
    root.addComponent<MeshFilter>();
    root.addComponent<MeshCollider>();
    GameObject* bevel = root.scene()->createObject("Bevel", root.transform());
    bevel->addComponent<MeshFilter>();
    root.addComponent<soilChunk>()->bevelObject = bevel;
  });
}

// What the profiler saw of the cutter over a run.
struct CutStats {
  double walkSeconds = 0;         // the whole per-frame grazer walk
  double querySeconds = 0;        // sphere queries
  double clipSeconds = 0;         // differences and simplification
  double triangulateSeconds = 0;  // surface triangulation
  double rebuildSeconds = 0;      // mesh data, meshes, walls, colliders, new pieces
  std::int64_t queries = 0;
  std::int64_t cuts = 0;       // chunk hits handed to dig
  std::int64_t skipped = 0;    // repeats of a cut that changed nothing: no clipping
  std::int64_t unchanged = 0;  // cuts that left the shape as it was
  std::int64_t rebuilds = 0;   // chunk shapes built from a cut
  std::int64_t splits = 0;     // pieces that became new chunks
  std::int64_t emptied = 0;    // chunks deactivated by a cut

  static CutStats read() {
    auto p = [](const char* name) -> const Profiler::Phase& { return Profiler::phase(name); };
    CutStats s;
    s.walkSeconds = p("cutter.walk").seconds;
    s.querySeconds = p("cutter.query").seconds;
    s.queries = p("cutter.query").calls;
    s.clipSeconds = p("cutter.clip").seconds;
    s.triangulateSeconds = p("soilChunk.triangulate").seconds;
    s.rebuildSeconds = p("cutter.rebuild").seconds - s.triangulateSeconds;
    s.rebuilds = p("soilChunk.triangulate").calls;
    s.skipped = p("cutter.skipped").calls;
    s.unchanged = p("cutter.missed").calls;
    s.cuts = s.skipped + p("cutter.clip").calls;
    return s;
  }
};

struct Run {
  std::vector<double> frameMs;  // the cutter's walk, per frame
  // The processor time of each whole frame (the walk and the little else a frame of this scene
  // does), which other work on the same core does not inflate as it does the wall-clock times.
  std::vector<double> frameCpuMs;
  std::vector<double> busyMs;  // the same, for frames in which some chunk was rebuilt or emptied
  double loopSeconds = 0;      // whole frames, for reference
  CutStats stats;
  CutStats freshStats;  // the same over the first frames only
  field::ShapeCutter::Counters clipper;
  std::vector<int> claims;
  double area = 0;
  int chunks = 0;
  double setupSeconds = 0;
};

Run runWorkload(float radius, bool reference) {
  Run run;
  Time::reset();
  auto t0 = Clock::now();
  auto scene = std::make_unique<Scene>();
  Runtime loop(*scene);
  gameManager* gm = nullptr;
  cutter* field = nullptr;
  std::string level;
  for (int r = 0; r < kSide; ++r) level += std::string(kSide, 'x') + "\n";
  scene->build([&] {
    gm = scene->createObject("GameManager")->addComponent<gameManager>();
    GameObject* c = scene->createObject("cutter");
    c->tag = "manager";
    field = reference ? c->addComponent<referenceCutter>() : c->addComponent<cutter>();
    field->soilParent = c->transform();
    field->soilPrefab = {chunkTemplate()};
    field->chunkDepth = 0.5f;
    field->levels = {level};
    field->layerMask = 1 << 8;
  });

  Rng rng(kSeed);
  struct Walker {
    Transform* t;
    float heading;
    int phase;
  };
  std::vector<Walker> walkers;
  for (int g = 0; g < kGrazers; ++g) {
    std::string id = grazerName(g);
    GameObject* go = scene->createObject(id);
    auto* ai = go->addComponent<AiScript>();
    ai->grazzingRadius = radius;
    ai->playerName = id;
    gm->scoreBoard.add(id, 0);
    go->transform()->setPosition({rng.range(0.0f, float(kSide)), 1, rng.range(0.0f, float(kSide))});
    field->cutters.push_back(go->transform());
    walkers.push_back(
        {go->transform(), rng.range(0.0f, 6.2831853f), rng.range(0, kWalkFrames + kStillFrames)});
  }
  run.setupSeconds = std::chrono::duration<double>(Clock::now() - t0).count();

  Profiler::reset();
  Profiler::setEnabled(true);
  run.frameMs.reserve(kFrames);
  const Profiler::Phase& walk = Profiler::phase("cutter.walk");
  const Profiler::Phase& rebuild = Profiler::phase("cutter.rebuild");
  auto loopStart = Clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    for (Walker& w : walkers) {
      if ((frame + w.phase) % (kWalkFrames + kStillFrames) >= kWalkFrames) continue;
      w.heading += rng.range(-0.3f, 0.3f);
      Vector3 p = w.t->position() + Vector3{std::cos(w.heading), 0, std::sin(w.heading)} * kStep;
      // Turn back at the edge of the field.
      if (p.x < 0 || p.x > kSide) {
        w.heading = 3.14159265f - w.heading;
        p.x = std::clamp(p.x, 0.0f, float(kSide));
      }
      if (p.z < 0 || p.z > kSide) {
        w.heading = -w.heading;
        p.z = std::clamp(p.z, 0.0f, float(kSide));
      }
      w.t->setPosition(p);
    }
    const double before = walk.seconds;
    const auto changesBefore = rebuild.calls;
    const double cpuBefore = threadSeconds();
    loop.frame(kFrameSeconds);
    run.frameCpuMs.push_back((threadSeconds() - cpuBefore) * 1e3);
    const double ms = (walk.seconds - before) * 1e3;
    run.frameMs.push_back(ms);
    if (rebuild.calls != changesBefore) run.busyMs.push_back(ms);
    if (frame + 1 == kFreshFrames) run.freshStats = CutStats::read();
  }
  run.loopSeconds = std::chrono::duration<double>(Clock::now() - loopStart).count();
  Profiler::setEnabled(false);
  run.stats = CutStats::read();
  run.clipper = field->shapeCutter().counters();

  for (int g = 0; g < kGrazers; ++g) run.claims.push_back(gm->scoreBoard.count(grazerName(g)));
  int laidOut = 0;
  for (Transform* t : field->transform()->children()) {
    auto* chunk = t->gameObject()->getComponent<soilChunk>();
    if (!chunk) continue;
    ++laidOut;
    if (!t->gameObject()->activeSelf()) {
      ++run.stats.emptied;
      continue;
    }
    run.area += chunk->area;
    ++run.chunks;
  }
  run.stats.splits = laidOut - kSide * kSide;
  // A new piece is built twice: as a fresh cell when it is made, then with its shape.
  run.stats.rebuilds -= run.stats.splits;
  scene.reset();
  return run;
}

using benchsupport::median;

std::vector<double> freshFrames(const std::vector<double>& frames) {
  return {frames.begin(), frames.begin() + std::min<std::size_t>(kFreshFrames, frames.size())};
}
std::vector<double> freshFrames(const Run& run) { return freshFrames(run.frameMs); }

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

struct Key {
  float radius;
  bool lean;
  bool operator<(const Key& o) const { return radius != o.radius ? radius < o.radius : lean < o.lean; }
};
std::map<Key, Run>& results() {
  static std::map<Key, Run> r;
  return r;
}
// Per repetition: the fresh-grass median, its processor-time median, and the whole-run median.
struct Repetitions {
  std::vector<double> fresh, freshCpu, whole;
};
std::map<Key, Repetitions>& repetitions() {
  static std::map<Key, Repetitions> r;
  return r;
}

void BM_Cutter(benchmark::State& state, float radius, bool reference) {
  LogCapture quiet;
  Run run;
  for (auto _ : state) {
    run = runWorkload(radius, reference);
    double walk = run.stats.walkSeconds;
    state.SetIterationTime(walk);
  }
  const auto& s = run.stats;
  const double holes = double(std::max<std::int64_t>(s.queries, 1));
  state.counters["fresh_median_ms"] = median(freshFrames(run));
  state.counters["fresh_worst_ms"] = worst(freshFrames(run));
  state.counters["fresh_cpu_median_ms"] = median(freshFrames(run.frameCpuMs));
  state.counters["median_ms"] = median(run.frameMs);
  state.counters["worst_ms"] = *std::max_element(run.frameMs.begin(), run.frameMs.end());
  state.counters["query_us"] = s.querySeconds * 1e6 / holes;
  state.counters["clip_us"] = s.clipSeconds * 1e6 / holes;
  state.counters["tri_us"] = s.triangulateSeconds * 1e6 / holes;
  state.counters["rebuild_us"] = s.rebuildSeconds * 1e6 / holes;
  state.counters["skipped"] = double(s.skipped);
  state.counters["chunks"] = run.chunks;
  Repetitions& reps = repetitions()[{radius, !reference}];
  reps.fresh.push_back(median(freshFrames(run)));
  reps.freshCpu.push_back(median(freshFrames(run.frameCpuMs)));
  reps.whole.push_back(median(run.frameMs));
  results()[{radius, !reference}] = std::move(run);
}

void registerAll() {
  for (float radius : {0.12f, 0.6f, 1.5f}) {
    char r[16];
    std::snprintf(r, sizeof r, "%.2f", radius);
    for (bool reference : {false, true}) {
      std::string name = std::string("BM_Cutter/radius:") + r + (reference ? "/straightforward" : "/lean");
      benchmark::RegisterBenchmark(name.c_str(), BM_Cutter, radius, reference)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
}

void printRun(const char* label, const Run& run) {
  const auto& s = run.stats;
  const double holes = double(std::max<std::int64_t>(s.queries, 1));
  const auto worstFrame = std::max_element(run.frameMs.begin(), run.frameMs.end());
  const auto& f = run.freshStats;
  const double freshHoles = double(std::max<std::int64_t>(f.queries, 1));
  std::printf(
      "  %-16s fresh grass (first %d frames) ms: median %6.3f  worst %7.3f  frame cpu median %6.3f | us/hole:"
      " query %5.2f  clip %6.2f  tri %5.2f  rebuild %5.2f | chunk cuts %6lld  skipped %5lld\n",
      label, kFreshFrames, median(freshFrames(run)), worst(freshFrames(run)),
      median(freshFrames(run.frameCpuMs)), f.querySeconds * 1e6 / freshHoles,
      f.clipSeconds * 1e6 / freshHoles, f.triangulateSeconds * 1e6 / freshHoles,
      f.rebuildSeconds * 1e6 / freshHoles, (long long)f.cuts, (long long)f.skipped);
  std::printf(
      "  %-16s frame ms: median %6.3f  worst %7.3f (frame %4d)  mean %6.3f | busy frames %4zu, median %6.3f"
      " | us/hole: query %5.2f  clip %6.2f  tri %5.2f  rebuild %5.2f\n",
      "", median(run.frameMs), *worstFrame, int(worstFrame - run.frameMs.begin()),
      s.walkSeconds * 1e3 / double(run.frameMs.size()), run.busyMs.size(), median(run.busyMs),
      s.querySeconds * 1e6 / holes, s.clipSeconds * 1e6 / holes, s.triangulateSeconds * 1e6 / holes,
      s.rebuildSeconds * 1e6 / holes);
  std::printf(
      "  %-16s chunk cuts %7lld  skipped %6lld  missed %5lld  rebuilt %7lld  split %5lld  emptied %5lld"
      " | chunks at end %5d  grass area %8.3f | whole frames %.1f s\n",
      "", (long long)s.cuts, (long long)s.skipped, (long long)s.unchanged, (long long)s.rebuilds,
      (long long)s.splits, (long long)s.emptied, run.chunks, run.area, run.loopSeconds);
  const auto& k = run.clipper;
  const long long reached = k.missed + k.covered + k.differences;
  if (reached > 0) {
    std::printf(
        "  %-16s settled without the clipper: %lld misses (%.1f %%), %lld covered | clipper: %lld "
        "differences,"
        " %.1f points each, %lld (%.1f %%) needed the simplifying pass\n",
        "", k.missed, 100.0 * double(k.missed) / double(reached), k.covered, k.differences,
        double(k.points) / std::max(double(k.differences), 1.0), k.secondPasses,
        100.0 * double(k.secondPasses) / std::max(double(k.differences), 1.0));
  }
}

void printSummary() {
  std::printf(
      "\nGrass cutter: %d x %d chunks, %d grazers at %.1f units/frame (walk %d frames, stand %d), %d "
      "frames\n",
      kSide, kSide, kGrazers, kStep, kWalkFrames, kStillFrames, kFrames);
  for (float radius : {0.12f, 0.6f, 1.5f}) {
    auto lean = results().find({radius, true});
    auto plain = results().find({radius, false});
    if (lean == results().end() && plain == results().end()) continue;
    std::printf("radius %.2f\n", radius);
    if (lean != results().end()) printRun("lean", lean->second);
    if (plain != results().end()) printRun("straightforward", plain->second);
    if (lean == results().end() || plain == results().end()) continue;
    const Run& a = lean->second;
    const Run& b = plain->second;
    int differing = 0;
    for (size_t g = 0; g < a.claims.size(); ++g) differing += a.claims[g] != b.claims[g];
    long long claimsA = 0;
    for (int c : a.claims) claimsA += c;
    double areaDiff = std::fabs(a.area - b.area) / std::max(b.area, 1e-9) * 100;
    std::printf(
        "  straightforward / lean: fresh-grass median %.2fx, median %.2fx, mean %.2fx, busy-frame median "
        "%.2fx"
        " | area differs by %.5f %% (%s) | claims %lld,"
        " grazers with other claims: %d (%s)\n",
        median(freshFrames(b)) / std::max(median(freshFrames(a)), 1e-9),
        median(b.frameMs) / std::max(median(a.frameMs), 1e-9), b.stats.walkSeconds / a.stats.walkSeconds,
        median(b.busyMs) / std::max(median(a.busyMs), 1e-9), areaDiff,
        areaDiff <= 0.01 ? "agree" : "DISAGREE", claimsA, differing, differing == 0 ? "agree" : "DISAGREE");
    const Repetitions& ra = repetitions()[{radius, true}];
    const Repetitions& rb = repetitions()[{radius, false}];
    if (ra.fresh.size() > 1 || rb.fresh.size() > 1) {
      auto ratio = [](const std::vector<double>& plainMs, const std::vector<double>& leanMs) {
        return median(plainMs) / std::max(median(leanMs), 1e-9);
      };
      std::printf(
          "  over %zu repetitions, medians: lean fresh-grass %.3f ms (frame cpu %.3f), straightforward %.3f "
          "ms"
          " (frame cpu %.3f) | straightforward / lean: fresh-grass %.2fx (cpu %.2fx), whole-run median "
          "%.2fx\n",
          ra.fresh.size(), median(ra.fresh), median(ra.freshCpu), median(rb.fresh), median(rb.freshCpu),
          ratio(rb.fresh, ra.fresh), ratio(rb.freshCpu, ra.freshCpu), ratio(rb.whole, ra.whole));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  return benchsupport::runThenSummarise(argc, argv, printSummary);
}
