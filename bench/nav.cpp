// Navigation: the run-time build of a surface, and the agent pass.
//
// Workload: a 60 x 60 floor with 200 box obstacles (1 to 2.5 units wide, 2 high, placed at
// random with a fixed seed) built by Recast with the default agent (radius 0.5, voxel half of
// it); and the agent pass (DetourCrowd steering, avoidance, the engine's braking and transform
// writes) for 3, 50 and 500 agents on that mesh, each walking to random points and drawing a
// new one on arrival, timed per frame of 1/60 s after a second of warm-up.
//
//   taskset -c 10 ./build/release/bench/bench_nav --benchmark_repetitions=5
#include "platform/nav/nav.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

constexpr float kSide = 60;
constexpr int kBoxes = 200;

NavMeshBuildSources level() {
  NavMeshBuildSources src;
  src.addBox(Matrix4x4::identity(), {kSide / 2, -0.5f, kSide / 2}, {kSide, 1, kSide});
  Random::initState(7);
  for (int i = 0; i < kBoxes; ++i) {
    Vector3 size(Random::range(1.0f, 2.5f), 2, Random::range(1.0f, 2.5f));
    Vector3 at(Random::range(2.0f, kSide - 2), 1, Random::range(2.0f, kSide - 2));
    src.addBox(Matrix4x4::trs(at, Quaternion::euler(0, Random::range(0.0f, 90.0f), 0), Vector3::one()),
               Vector3::zero(), size);
  }
  return src;
}

void BM_BuildSurface60x60With200Boxes(benchmark::State& state) {
  NavMeshBuildSources src = level();
  NavMeshBuildSettings settings;
  int polygons = 0;
  for (auto _ : state) {
    auto data = NavMeshData::build(src, settings);
    if (!data) state.SkipWithError("the build yielded nothing");
    polygons = data ? data->polygonCount() : 0;
    benchmark::DoNotOptimize(data);
  }
  state.counters["polygons"] = polygons;
  state.counters["triangles"] = src.triangleCount();
}
BENCHMARK(BM_BuildSurface60x60With200Boxes)->Unit(benchmark::kMillisecond);

void BM_AgentPass(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Scene scene;
  NavMeshWorld& world = scene.system<NavMeshWorld>();
  world.addData(NavMeshData::build(level(), NavMeshBuildSettings{}));
  std::vector<NavMeshAgent*> agents;
  Random::initState(11);
  auto randomPoint = [] {
    NavMeshHit hit;
    while (!NavMesh::samplePosition({Random::range(1.0f, kSide - 1), 0, Random::range(1.0f, kSide - 1)}, hit,
                                    2, NavMesh::allAreas)) {
    }
    return hit.position;
  };
  for (int i = 0; i < count; ++i) {
    GameObject* go = scene.createObject("agent");
    go->transform()->setPosition(randomPoint());
    auto* a = go->addComponent<NavMeshAgent>();
    a->setDestination(randomPoint());
    agents.push_back(a);
  }
  auto frame = [&] {
    world.agents(1.0f / 60);
    for (NavMeshAgent* a : agents)
      if (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance)
        a->setDestination(randomPoint());
  };
  for (int i = 0; i < 60; ++i) frame();
  for (auto _ : state) frame();
  state.counters["agents"] = world.agentCount();
}
BENCHMARK(BM_AgentPass)->Arg(3)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
