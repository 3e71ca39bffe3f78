// Drawing a field of chunks: what a frame of the renderer costs on the CPU, how many draw calls
// it makes and how many bytes it sends to the GPU.
//
// Workload: 20,000 chunks laid out as a 200 x 100 grid, each a grass surface (4 points, 2
// triangles) on the chunk and a soil wall (8 points, 8 triangles) on a child, with one grass
// and one soil material shared by all (40,000 mesh renderers); a camera tilted 50 degrees down
// and turned 45 degrees, orthographic, 540 x 960 pixels. Each frame, 200 chunks are cut: their
// surface is rebuilt with an outline of 24 to 64 points (new arrays, as the field's mesh builder
// does), cycling through the field. "still" frames change nothing. The time is the renderer's
// render() call alone (syncing batches, uploads, draws, showing the frame); mesh rebuilding is
// outside the clock. Beside the wall-clock time, cpu_ms is the processor time of render() alone
// (the calling thread's), which a machine shared with other work does not inflate.
//
//   ./build/<dir>/bench/bench_render                      # null backend; GL skips without a display
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/<dir>/bench/bench_render
#include "platform/render/render.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "game/looks/fieldShaders.h"
#include "platform/core/time.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

constexpr int kColumns = 200, kRows = 100;
using Clock = std::chrono::steady_clock;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

MeshPtr surface(float x, float z) {
  auto m = std::make_shared<Mesh>("Mesh");
  m->setVertices({{x, 1, z}, {x + 1, 1, z}, {x + 1, 1, z + 1}, {x, 1, z + 1}});
  m->setTriangles({3, 2, 1, 1, 0, 3});
  m->setNormals(std::vector<Vector3>(4, Vector3{0, 0, -1}));
  m->setUv({{x + 0.5f, 1.5f}, {x + 1.5f, 1.5f}, {x + 1.5f, 1.5f}, {x + 0.5f, 1.5f}});
  return m;
}

MeshPtr wall(float x, float z) {
  auto m = std::make_shared<Mesh>("bevel");
  std::vector<Vector3> v = {{x, 1, z}, {x + 1, 1, z}, {x + 1, 1, z + 1}, {x, 1, z + 1}};
  for (int i = 0; i < 4; ++i) v.push_back({v[i].x, -1, v[i].z});
  std::vector<int> t;
  for (int k = 0; k < 4; ++k) {
    int k1 = (k + 1) % 4;
    t.insert(t.end(), {k, k1, 4 + k, k1, 4 + k1, 4 + k});
  }
  std::vector<Vector3> n;
  std::vector<Vector2> uv;
  for (auto p : v) {
    n.push_back((Vector3{20, 70, 24} - p).normalized());
    uv.push_back({p.x + p.z, p.y});
  }
  m->setVertices(v);
  m->setTriangles(t);
  m->setNormals(n);
  m->setUv(uv);
  return m;
}

// A cut chunk: a fan over an n-point outline inside the cell, as the mesh builder rebuilds it.
void cut(Mesh& m, float x, float z, int n) {
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  for (int i = 0; i < n; ++i) {
    float a = -2.0f * Mathf::pi * static_cast<float>(i) / static_cast<float>(n);
    v.push_back({x + 0.5f + 0.45f * std::cos(a), 1, z + 0.5f + 0.45f * std::sin(a)});
    uv.push_back({v.back().x + 0.5f, 1.5f});
  }
  std::vector<int> t;
  for (int i = 1; i + 1 < n; ++i) t.insert(t.end(), {0, i, i + 1});
  m.clear();
  m.setVertices(std::move(v));
  m.setTriangles(std::move(t));
  m.setNormals(std::vector<Vector3>(n, Vector3{0, 0, -1}));
  m.setUv(std::move(uv));
  m.recalculateBounds();
}

struct Field {
  Scene scene;
  std::vector<MeshPtr> surfaces;
  Renderer& renderer;
  explicit Field(Window* window, bool layOut = true) : renderer(scene.system<Renderer>()) {
    Time::reset();
    if (window) renderer.useWindow(*window);
    auto grass = std::make_shared<Material>(grazers::grassShader());
    auto soil = std::make_shared<Material>(grazers::soilShader());
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        float x = static_cast<float>(c), z = static_cast<float>(r);
        GameObject* chunk = scene.createObject("chunk");
        surfaces.push_back(surface(x, z));
        chunk->addComponent<MeshFilter>(surfaces.back());
        chunk->addComponent<MeshRenderer>(grass);
        GameObject* bevel = scene.createObject("bevel", chunk->transform());
        bevel->addComponent<MeshFilter>(wall(x, z));
        bevel->addComponent<MeshRenderer>(soil);
      }
    GameObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    Camera* cam = camObj->addComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 30;
    camObj->transform()->setRotation(Quaternion::euler(50, 45, 0));
    camObj->transform()->setPosition(Vector3{100, 1, 50} - camObj->transform()->forward() * 150);
    if (layOut) renderer.render();  // lay the batches out once
  }
};

void runFrames(benchmark::State& state, Window* window, int changesPerFrame) {
  Field f(window);
  std::size_t next = 0;
  int step = 0;
  double drawCalls = 0, bytes = 0, triangles = 0, rebuilt = 0, cpu = 0;
  for (auto _ : state) {
    for (int k = 0; k < changesPerFrame; ++k) {
      std::size_t i = (next += 7919) % f.surfaces.size();  // a stride prime to the field's size
      cut(*f.surfaces[i], static_cast<float>(i % kColumns), static_cast<float>(i / kColumns),
          24 + (step++ % 41));
    }
    auto t0 = Clock::now();
    const double c0 = threadSeconds();
    f.renderer.render();
    cpu += threadSeconds() - c0;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    const RenderStats& s = f.renderer.stats();
    drawCalls += s.drawCalls;
    bytes += static_cast<double>(s.bytesUploaded);
    triangles += static_cast<double>(s.triangles);
    rebuilt += s.meshesRebuilt;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["drawCalls"] = drawCalls / n;
  state.counters["bytesUploaded"] = bytes / n;
  state.counters["triangles"] = triangles / n;
  state.counters["meshesRebuilt"] = rebuilt / n;
  state.counters["cpu_ms"] = cpu * 1e3 / n;
  state.SetLabel(std::string(f.renderer.backend().name()));
}

void BM_FieldFrameNull(benchmark::State& state) {
  runFrames(state, nullptr, static_cast<int>(state.range(0)));
}

void BM_FieldFrameGl(benchmark::State& state) {
  static std::unique_ptr<Window> window = [] {
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;  // measure the work, not the display's pace
    return Window::displayAvailable() ? Window::open(o) : nullptr;
  }();
  if (!window) {
    state.SkipWithError("no display: run under xvfb-run for the OpenGL figures");
    return;
  }
  runFrames(state, window.get(), static_cast<int>(state.range(0)));
}

// The first frame: every chunk packed into its batch and the whole field uploaded, for
// comparison with a frame of 200 cuts.
void BM_FieldFirstFrame(benchmark::State& state) {
  double bytes = 0, drawCalls = 0;
  for (auto _ : state) {
    auto f = std::make_unique<Field>(nullptr, /*layOut=*/false);
    auto t0 = Clock::now();
    f->renderer.render();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    bytes = static_cast<double>(f->renderer.stats().bytesUploaded);
    drawCalls = f->renderer.stats().drawCalls;
  }
  state.counters["bytesUploaded"] = bytes;
  state.counters["drawCalls"] = drawCalls;
}

}  // namespace

BENCHMARK(BM_FieldFrameNull)
    ->Arg(200)
    ->Arg(0)
    ->ArgName("changes")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFrameGl)
    ->Arg(200)
    ->Arg(0)
    ->ArgName("changes")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
