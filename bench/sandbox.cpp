// A frame of the field sandbox at scale: what the simulation (physics steps, the cutter's walk,
// routines) and the renderer (CPU side) cost, with the draw calls and bytes sent to the GPU.
//
// Workload: a 200 x 100 level of grass (20,000 chunks, every tenth cell a second template; the
// second case a 400 x 200 level of 80,000 chunks),
// the sandbox's tilted camera at 540 x 960, and 64 grazers of reach 0.35 on seeded random walks
// at 3 units a second that stand still for 1 s after every 2 s of walking. Frames of 1/60 s.
// The first 30 frames (the first upload of the whole field) are left out of the figures.
// frame_cpu_ms_median is the processor time of a whole frame (the calling thread's), which a
// machine shared with other work does not inflate as it does the wall-clock phase times.
// Rendering goes to the null backend (no GPU); with a display the GL case runs too, where the
// time also holds the driver's work (under Xvfb, Mesa's software rasteriser).
//
//   ./build/release/bench/bench_sandbox
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/release/bench/bench_sandbox
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "animals/player.h"
#include "field/cutter.h"
#include "game/sandboxes/fieldSandbox.h"
#include "platform/core/core.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"

using namespace platform;

namespace {

constexpr int kGrazers = 64;

std::string bigLevel(int columns, int rows) {
  std::string text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) text += (r * columns + c) % 10 == 0 ? 'y' : 'x';
    text += '\n';
  }
  return text;
}

// Walks for 2 s in a random direction, stands for 1 s, stays on the field.
class benchWalker : public Behaviour {
 public:
  Rng rng{1};
  float columns = 0, rows = 0;  // the field's size
  Vector3 direction;
  float clock = 0;
  void update() override {
    clock += Time::deltaTime();
    if (clock >= 3) clock -= 3;
    if (clock < 2) {
      if (direction.sqrMagnitude() == 0 || rng.value() < 0.02f) {
        float a = rng.range(0.0f, 2 * Mathf::pi);
        direction = {std::sin(a), 0, std::cos(a)};
      }
      Vector3 p = transform()->position() + direction * (3 * Time::deltaTime());
      if (p.x < 0.5f || p.x > columns - 0.5f) direction.x = -direction.x;
      if (p.z < 0.5f || p.z > rows - 0.5f) direction.z = -direction.z;
      p.x = std::clamp(p.x, 0.5f, columns - 0.5f);
      p.z = std::clamp(p.z, 0.5f, rows - 0.5f);
      transform()->setPosition(p);
    } else {
      direction = {};
    }
  }
};

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void runSandbox(benchmark::State& state, bool gl) {
  const int columns = static_cast<int>(state.range(0)), rows = columns / 2;
  Time::reset();
  Screen::reset();
  Random::initState(1);
  Scene scene;
  Renderer& renderer = scene.system<Renderer>();
  std::unique_ptr<Window> window;
  if (gl) {
    WindowOptions wo;
    wo.hidden = true;
    std::string err;
    window = Window::open(wo, &err);
    if (!window || !renderer.useWindow(*window, &err)) {
      state.SkipWithError(("no GL window: " + err).c_str());
      return;
    }
  } else {
    renderer.useBackend(std::make_unique<NullBackend>());
  }
  Runtime loop(scene, false);
  grazers::FieldSandboxSettings settings;
  settings.levelText = bigLevel(columns, rows);
  scene.build([&] {
    grazers::buildFieldSandbox(scene, settings);
    auto* c = scene.findObjectOfType<cutter>();
    Rng place(7);
    c->cutters.clear();
    for (int i = 0; i < kGrazers; ++i) {
      GameObject* g = scene.createObject("Grazer" + std::to_string(i));
      g->transform()->setPosition(
          {place.range(1.0f, float(columns) - 1.0f), 1, place.range(1.0f, float(rows) - 1.0f)});
      g->addComponent<player>()->grazzingRadius = 0.35f;
      auto* walker = g->addComponent<benchWalker>();
      walker->rng.setSeed(100 + i);
      walker->columns = float(columns);
      walker->rows = float(rows);
      c->cutters.push_back(g->transform());
    }
  });
  for (int i = 0; i < 30; ++i) loop.frame(1.0f / 60);

  std::vector<double> sim, draw, cpu;
  double calls = 0, bytes = 0;
  int frames = 0;
  for (auto _ : state) {
    const double c0 = threadSeconds();
    loop.frame(1.0f / 60);
    cpu.push_back((threadSeconds() - c0) * 1e3);
    const auto& p = loop.lastPhaseTimes();
    sim.push_back((p.input + p.fixed + p.update + p.routines + p.late) * 1e3);
    draw.push_back(p.render * 1e3);
    calls += renderer.stats().drawCalls;
    bytes += static_cast<double>(renderer.stats().bytesUploaded);
    ++frames;
  }
  state.counters["sim_ms_median"] = median(sim);
  state.counters["render_ms_median"] = median(draw);
  state.counters["frame_cpu_ms_median"] = median(cpu);
  state.counters["sim_ms_worst"] = sim.empty() ? 0 : *std::max_element(sim.begin(), sim.end());
  state.counters["draw_calls"] = frames ? calls / frames : 0;
  state.counters["bytes_uploaded"] = frames ? bytes / frames : 0;
  state.counters["chunks"] = scene.findObjectOfType<cutter>()->soilParent->childCount();
  scene.shutdown();
}

void BM_SandboxFrameNull(benchmark::State& state) { runSandbox(state, false); }
void BM_SandboxFrameGL(benchmark::State& state) {
  if (!Window::displayAvailable()) {
    state.SkipWithError("no display");
    return;
  }
  runSandbox(state, true);
}

}  // namespace

// The argument is the field's width in chunks; its depth is half that.
BENCHMARK(BM_SandboxFrameNull)
    ->Arg(200)
    ->Arg(400)
    ->ArgName("columns")
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandboxFrameGL)->Arg(200)->ArgName("columns")->Iterations(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
