// A busy screen of UI over particles: what a frame costs on the CPU (null backend), how many
// draw calls the UI makes and how many bytes it sends.
//
// Workload: a camera-space canvas (1080 x 1920 reference, 540 x 960 screen) with 200 labels
// ("Row 17  <b>12.34%</b>", 40 units, half with an outline) in 50 rows of four, and 50 images
// (the rows' nine-sliced panels, every other one with a filled bar); each frame "changing"
// labels get a new share text. 20 looping particle systems of 200 particles each (rate 200 per
// second, lifetime 1 s, prewarmed) spread over the field, all on the shared particle material.
// The time is one whole frame of the loop (input, layout, particles, the UI's packing and
// drawing, the renderer) on the null backend.
//
//   taskset -c 8 ./build/release/bench/bench_ui --benchmark_repetitions=5
#include "platform/ui/ui.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/window/screen.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

struct Screenful {
  Scene scene;
  Runtime loop{scene, /*headless=*/false};
  std::vector<Text*> labels;
  UiSystem* ui = nullptr;
  Renderer* renderer = nullptr;

  Screenful() {
    Time::reset();
    Screen::setSize(540, 960);
    renderer = &scene.system<Renderer>();
    GameObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 12;
    camObj->transform()->setRotation(Quaternion::euler(50, 45, 0));
    camObj->transform()->setPosition(Vector3{0, 0, 0} - camObj->transform()->forward() * 40);
    GameObject* root = scene.createObject("Canvas");
    root->addComponent<Canvas>()->rectTransform();
    for (int r = 0; r < 50; ++r) {
      GameObject* row = createUiObject("row", root->transform());
      row->getComponent<RectTransform>()->set({0, 1}, {1, 1}, {0.5f, 1}, {0, -10.0f - r * 38}, {-20, 36});
      auto* bg = row->addComponent<UIImage>();
      bg->setSprite(UiAtlas::shared().roundedRect());
      bg->setType(ImageType::Sliced);
      bg->setBorderScale(0.3f);
      bg->setColor({0.1f, 0.1f, 0.2f, 0.7f});
      if (r % 2 == 0) {
        bg->setType(ImageType::Filled);
        bg->setFillAmount(0.3f + 0.01f * r);
      }
      for (int c = 0; c < 4; ++c) {
        GameObject* cell = createUiObject("cell", row->transform());
        cell->getComponent<RectTransform>()->set({c * 0.25f, 0}, {(c + 1) * 0.25f, 1}, {0, 0.5f}, {8, 0},
                                                 {-8, 0});
        auto* t = cell->addComponent<Text>();
        t->setFontSize(30);
        t->setAlignment(TextAnchor::MiddleLeft);
        t->setText("Row " + std::to_string(r) + "  <b>" + std::to_string(c) + ".00%</b>");
        if ((r + c) % 2 == 0) t->setOutline(Color::black(), 0.2f);
        labels.push_back(t);
      }
    }
    for (int i = 0; i < 20; ++i) {
      GameObject* fx = scene.createObject("fx");
      fx->transform()->setPosition(
          {static_cast<float>(i % 5) * 3 - 6, 0, static_cast<float>(i / 5) * 3 - 4.5f});
      fx->transform()->setRotation(Quaternion::euler(-90, 0, 0));
      auto* ps = fx->addComponent<ParticleSystem>();
      ps->rateOverTime = 200;
      ps->startLifetime = 1;
      ps->maxParticles = 200;
      ps->startSpeed = {1, 3};
      ps->startSize = {0.1f, 0.2f};
      ps->seed = static_cast<std::uint32_t>(i + 1);
    }
    ui = &scene.system<UiSystem>();
    for (int i = 0; i < 75; ++i) loop.frame(1.0f / 60);  // prewarm: particles at their steady count
  }
};

void BM_UiScreenFrame(benchmark::State& state) {
  Screenful s;
  const int changing = static_cast<int>(state.range(0));
  int frame = 0;
  double uiDraws = 0, draws = 0, uiBytes = 0, bytes = 0, particles = 0, rebuilt = 0;
  char buf[64];
  for (auto _ : state) {
    for (int k = 0; k < changing; ++k) {
      std::snprintf(buf, sizeof buf, "Row %d  <b>%d.%02d%%</b>", k, frame % 100, (frame * 7 + k) % 100);
      s.labels[static_cast<std::size_t>(k) * 37 % s.labels.size()]->setText(buf);
    }
    ++frame;
    auto t0 = Clock::now();
    s.loop.frame(1.0f / 60);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    uiDraws += s.ui->stats().drawCalls;
    uiBytes += static_cast<double>(s.ui->stats().bytesUploaded);
    rebuilt += s.ui->stats().graphicsRebuilt;
    draws += s.renderer->stats().drawCalls;
    bytes += static_cast<double>(s.renderer->stats().bytesUploaded);
    particles += s.renderer->stats().triangles / 2.0;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["uiDrawCalls"] = uiDraws / n;
  state.counters["uiBytesUploaded"] = uiBytes / n;
  state.counters["uiGraphicsRebuilt"] = rebuilt / n;
  state.counters["drawCalls"] = draws / n;
  state.counters["bytesUploaded"] = bytes / n;
  state.counters["quadsDrawn"] = particles / n;
}

}  // namespace

BENCHMARK(BM_UiScreenFrame)
    ->Arg(4)
    ->Arg(0)
    ->ArgName("changing")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
