// Physics queries among a field of chunk colliders, and a crowd of bodies in solid contact.
//
// Workload: 20,000 mesh colliders shaped like field chunks (unit squares at height 1 on layer
// 8, a 200 x 100 grid; every fifth one cut into a 30-point outline), 200 sphere queries per
// frame (the cutter's query: a sweep of distance 0 at height 1, radius 0.12 to 3), 200 chunk
// rebuilds per frame (new arrays for every attribute, then the mesh handed to the collider
// again). The indexed world and a world that tests every collider run the same queries side by
// side, in the same cache state; their answers are compared. The cell-size sweep shows how the
// grid's one tuning knob matters (1 unit, the default, suits unit chunks).
//
// The crowd (BM_Crowd): 500 non-kinematic bodies, each a trigger sphere of radius 0.4 with a
// solid sphere of the same size on a child, all pressing towards one of 4 kinematic leaders
// that walk a circle (movePosition every step, as followers do); the solid layer collides with
// itself only. After 300 steps of packing, each step is timed alone (the bodies' moves with the
// solid pass, then the trigger contacts); the medians and the 99th percentile are given with
// the pairs and pushes.
//
//   taskset -c 3 ./build/<dir>/bench/bench_physics
//
// Physics keeps each collider's layer and transform in its own query record (the object tells
// it when the layer changes), so a query never reaches a hit's object: those objects come from
// the ordinary heap, whose pages the address translation kept missing, and reading them cost a
// mixed-radius query a third of its time. GLIBC_TUNABLES=glibc.malloc.hugetlb=1 in front of the
// command puts the heap on huge pages, for comparison.
#include "platform/physics/physics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchMain.h"
#include "platform/core/random.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

constexpr int kColumns = 200, kRows = 100;  // 20,000 chunks
constexpr int kQueriesPerFrame = 200;
constexpr int kRebuildsPerFrame = 200;
constexpr int kChunkLayer = 8;

using Clock = std::chrono::steady_clock;
double microsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

// The surface of chunk (i, j): the unit square, or (cut) the square with a round bite out of
// its far corner, 30 outline points, fanned from a point inside.
void buildChunk(Mesh& m, int i, int j, bool cut) {
  float x0 = float(i), z0 = float(j);
  std::vector<Vector2> outline;
  if (!cut) {
    outline = {{x0, z0}, {x0 + 1, z0}, {x0 + 1, z0 + 1}, {x0, z0 + 1}};
  } else {
    outline = {{x0, z0}, {x0 + 1, z0}};
    const int arc = 27;  // with the three square corners: 30 points
    for (int k = 0; k < arc; ++k) {
      float a = -Mathf::pi * 0.5f - Mathf::pi * 0.5f * float(k) / float(arc - 1);  // from -90 to -180 degrees
      outline.push_back({x0 + 1 + 0.4f * std::cos(a), z0 + 1 + 0.4f * std::sin(a)});
    }
    outline.push_back({x0, z0 + 1});
  }
  Vector2 c{x0 + 0.4f, z0 + 0.4f};
  std::vector<Vector3> v{{c.x, 1, c.y}};
  std::vector<Vector2> uv{{0.4f, 0.4f}};
  for (Vector2 p : outline) {
    v.push_back({p.x, 1, p.y});
    uv.push_back({p.x - x0, p.y - z0});
  }
  std::vector<int> t;
  int n = static_cast<int>(outline.size());
  for (int k = 0; k < n; ++k) {
    int a = 1 + k, b = 1 + (k + 1) % n;
    // Front faces are clockwise seen from above: the face normal (b - a) x (c - a) points up.
    Vector3 nrm = Vector3::cross(v[a] - v[0], v[b] - v[0]);
    if (nrm.y > 0)
      t.insert(t.end(), {0, a, b});
    else
      t.insert(t.end(), {0, b, a});
  }
  m.clear();
  m.setVertices(std::move(v));
  m.setTriangles(std::move(t));
  m.setUv(std::move(uv));
}

struct Field {
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  std::vector<MeshCollider*> chunks;
  std::vector<MeshPtr> meshes;
  std::vector<bool> cut;
  double setupMicros = 0;
  Rng rng{2024};

  Field() {
    auto t = Clock::now();
    scene->build([&] {
      for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
          GameObject* go = scene->createObject("SoilChunk");
          go->setLayer(kChunkLayer);
          auto mesh = std::make_shared<Mesh>("surface");
          bool isCut = (i * kRows + j) % 5 == 0;
          buildChunk(*mesh, i, j, isCut);
          auto* col = go->addComponent<MeshCollider>();
          col->setSharedMesh(mesh);
          chunks.push_back(col);
          meshes.push_back(mesh);
          cut.push_back(isCut);
        }
    });
    setupMicros = microsSince(t);
  }
  PhysicsWorld& world() { return scene->system<PhysicsWorld>(); }

  struct Query {
    Vector3 at;
    float radius;
  };
  std::vector<Query> queries(bool small) {
    std::vector<Query> q(kQueriesPerFrame);
    for (auto& e : q) {
      e.at = {rng.range(0.0f, float(kColumns)), 1, rng.range(0.0f, float(kRows))};
      e.radius = small ? 0.12f : rng.range(0.12f, 3.0f);
    }
    return q;
  }
  std::size_t candidates = 0, exactTests = 0;
  std::size_t run(const std::vector<Query>& q) {
    std::size_t hits = 0;
    const PhysicsWorld& w = world();  // looked up once: the statistics are not what is measured
    for (const Query& e : q) {
      hits += Physics::sphereCastAll(e.at, e.radius, Vector3::right(), 0, 1 << kChunkLayer).size();
      candidates += w.lastQueryStats().candidates;
      exactTests += w.lastQueryStats().exactTests;
    }
    return hits;
  }
  void rebuild(int count) {
    for (int k = 0; k < count; ++k) {
      int index = rng.range(0, kColumns * kRows);
      cut[index] = !cut[index];
      buildChunk(*meshes[index], index / kRows, index % kRows, cut[index]);
      chunks[index]->setSharedMesh(meshes[index]);
    }
  }
};

// The shared field, with the grid's cell size set (1 unit, the world's default, unless asked).
Field& field(float cell = 1.0f) {
  static Field f;
  if (f.world().cellSize() != cell) f.world().setCellSize(cell);
  return f;
}

void setCounter(benchmark::State& state, const char* name, double value) { state.counters[name] = value; }

// Microseconds per query, indexed and testing every collider, in the same run.
void BM_SphereQuerySideBySide(benchmark::State& state) {
  float cell = float(state.range(1)) / 10.0f;
  Field& f = field(cell);
  bool small = state.range(0) == 1;
  double indexed = 0, brute = 0;
  std::size_t n = 0, hits = 0, candidates = 0, exact = 0;
  for (auto _ : state) {
    auto q = f.queries(small);
    f.world().setUseSpatialIndex(true);
    f.candidates = f.exactTests = 0;
    auto t = Clock::now();
    std::size_t a = f.run(q);
    indexed += microsSince(t);
    hits += a;
    candidates += f.candidates;
    exact += f.exactTests;
    f.world().setUseSpatialIndex(false);
    t = Clock::now();
    std::size_t b = f.run(q);
    brute += microsSince(t);
    f.world().setUseSpatialIndex(true);
    if (a != b) {
      std::fprintf(stderr, "indexed and every-collider answers differ: %zu vs %zu hits\n", a, b);
      std::abort();
    }
    n += q.size();
  }
  setCounter(state, "indexed_us_per_query", indexed / double(n));
  setCounter(state, "every_collider_us_per_query", brute / double(n));
  setCounter(state, "speedup", brute / indexed);
  // How close the index comes to touching only what is hit.
  setCounter(state, "hits_per_query", double(hits) / double(n));
  setCounter(state, "candidates_per_query", double(candidates) / double(n));
  setCounter(state, "exact_tests_per_query", double(exact) / double(n));
  state.SetLabel(std::string(small ? "radius 0.12" : "radius 0.12..3") + ", cell " + std::to_string(cell));
}
BENCHMARK(BM_SphereQuerySideBySide)
    ->ArgsProduct({{1, 0}, {5, 10, 15, 20, 30}})
    ->ArgNames({"small", "cell_x10"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The indexed query alone. fresh:0 repeats the same 200 places (warm caches, like grazers that
// move a little each frame); fresh:1 draws new places every frame (cold caches).
void BM_SphereQueryIndexed(benchmark::State& state) {
  Field& f = field();
  bool small = state.range(0) == 1;
  bool fresh = state.range(1) == 1;
  auto q = f.queries(small);
  std::size_t hits = 0, n = 0;
  double micros = 0;
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      q = f.queries(small);
      state.ResumeTiming();
    }
    auto t = Clock::now();
    hits += f.run(q);
    micros += microsSince(t);
    n += q.size();
  }
  benchmark::DoNotOptimize(hits);
  setCounter(state, "us_per_query", micros / double(n));
  state.SetLabel(small ? "radius 0.12" : "radius 0.12..3");
}
BENCHMARK(BM_SphereQueryIndexed)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"small", "fresh"})
    ->Unit(benchmark::kMicrosecond);

// 200 chunk rebuilds: new mesh arrays, then the collider re-reads and re-indexes the mesh.
void BM_ChunkRebuild(benchmark::State& state) {
  Field& f = field();
  double colliderPart = 0, total = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    auto frame = Clock::now();
    for (int k = 0; k < kRebuildsPerFrame; ++k) {
      int index = f.rng.range(0, kColumns * kRows);
      f.cut[index] = !f.cut[index];
      buildChunk(*f.meshes[index], index / kRows, index % kRows, f.cut[index]);
      auto t = Clock::now();
      f.chunks[index]->setSharedMesh(f.meshes[index]);
      colliderPart += microsSince(t);
    }
    total += microsSince(frame);
    n += kRebuildsPerFrame;
  }
  setCounter(state, "us_per_rebuild", total / double(n));
  setCounter(state, "collider_us_per_rebuild", colliderPart / double(n));
}
BENCHMARK(BM_ChunkRebuild)->Unit(benchmark::kMicrosecond);

// A whole frame's physics work: one fixed step (poses of 20,000 colliders checked), 200 queries
// of mixed radius and 200 rebuilds.
void BM_Frame(benchmark::State& state) {
  Field& f = field();
  double step = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    f.world().physicsStep(0.02f);
    f.world().triggerContacts();
    step += microsSince(t);
    auto q = f.queries(false);
    benchmark::DoNotOptimize(f.run(q));
    f.rebuild(kRebuildsPerFrame);
    ++frames;
  }
  setCounter(state, "step_us", step / double(frames));
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

// One physics step alone: every collider's pose and mesh checked, nothing changed.
void BM_PhysicsStep(benchmark::State& state) {
  Field& f = field();
  for (auto _ : state) {
    f.world().physicsStep(0.02f);
    f.world().triggerContacts();
  }
  state.counters["colliders"] = double(f.world().colliderCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

struct Crowd {
  static constexpr int kBodies = 500, kLeaders = 4, kSolidLayer = 20;
  Scene scene;
  std::vector<Rigidbody*> bodies;
  std::vector<Rigidbody*> leaders;
  int stepCount = 0;

  Crowd() {
    PhysicsWorld& w = scene.system<PhysicsWorld>();
    for (int l = 0; l < 32; ++l) w.ignoreLayerCollision(kSolidLayer, l, l != kSolidLayer);
    auto sphere = [&](GameObject* go, bool trigger) {
      auto* c = go->addComponent<SphereCollider>();
      c->setRadius(0.4f);
      c->setIsTrigger(trigger);
    };
    auto animal = [&](Vector3 at, bool kinematic) {
      GameObject* go = scene.createObject("animal");
      go->transform()->setPosition(at);
      auto* b = go->addComponent<Rigidbody>();
      b->setIsKinematic(kinematic);
      b->setUseGravity(false);
      sphere(go, true);
      GameObject* solid = scene.createObject("body", go->transform());
      solid->setLayer(kSolidLayer);
      sphere(solid, false);
      return b;
    };
    for (int l = 0; l < kLeaders; ++l) leaders.push_back(animal(leaderAt(l, 0), true));
    for (int i = 0; i < kBodies; ++i) {
      Vector2 d = Random::insideUnitCircle() * 6.0f;
      bodies.push_back(animal(leaderAt(i % kLeaders, 0) + Vector3{d.x, 0, d.y}, false));
    }
  }
  static Vector3 leaderAt(int l, int step) {
    float a = float(l) * Mathf::pi * 0.5f + float(step) * 0.004f;
    return {30 * std::cos(a), 1, 30 * std::sin(a)};
  }
  void step() {
    ++stepCount;
    const float dt = 0.02f;
    for (int l = 0; l < kLeaders; ++l) leaders[std::size_t(l)]->movePosition(leaderAt(l, stepCount));
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      Vector3 to = leaderAt(int(i) % kLeaders, stepCount) - bodies[i]->position();
      to.y = 0;
      float d = to.magnitude();
      if (d > 1e-4f) bodies[i]->movePosition(bodies[i]->position() + to / d * std::min(d, 10 * dt));
    }
    PhysicsWorld& w = scene.system<PhysicsWorld>();
    auto t = Clock::now();
    w.physicsStep(dt);
    moveMicros = microsSince(t);
    t = Clock::now();
    w.triggerContacts();
    triggerMicros = microsSince(t);
  }
  double moveMicros = 0, triggerMicros = 0;
};

void BM_Crowd(benchmark::State& state) {
  Random::initState(7);
  Crowd crowd;
  for (int i = 0; i < 300; ++i) crowd.step();
  std::vector<double> steps, moves, triggers;
  for (auto _ : state) {
    crowd.step();
    steps.push_back(crowd.moveMicros + crowd.triggerMicros);
    moves.push_back(crowd.moveMicros);
    triggers.push_back(crowd.triggerMicros);
  }
  const PhysicsWorld::SolidStats& s = crowd.scene.system<PhysicsWorld>().lastSolidStats();
  setCounter(state, "step_us_median", benchsupport::median(steps));
  setCounter(state, "step_us_p99", benchsupport::percentile(steps, 99));
  setCounter(state, "move_solve_us_median", benchsupport::median(moves));
  setCounter(state, "triggers_us_median", benchsupport::median(triggers));
  setCounter(state, "bodies", s.bodies);
  setCounter(state, "pairs", s.pairs);
  setCounter(state, "pushes", s.pushes);
}
BENCHMARK(BM_Crowd)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_Setup(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(field().chunks.size());
  setCounter(state, "colliders", double(field().world().colliderCount()));
  setCounter(state, "build_ms", field().setupMicros / 1000.0);
}
BENCHMARK(BM_Setup)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
