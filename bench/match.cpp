// A whole match on the largest environment, headless, from LoadGame to the end panel: what a frame
// of the game costs, split by the frame loop's phases, with rendering on the null backend.
//
// Workload: the shipped content's match scene (start menu, match controller, match screen, every
// level) on a fresh in-memory store that has every level unlocked, so the menu plays the last one,
// the environment with the most chunks. The autopilot (game/app/autopilot.h) plays as a finger would:
// it presses play, taps to start, steers the user's animal with the on-screen joystick towards
// standing grass and away from stronger crowds. The rivals, followers, cutter, scoreboard, UI and
// effects run as in play. Frames of 1/60 s are recorded from the frame after the menu's play
// loads the level until the level-complete or game-over panel shows (at most 20 minutes of game
// time); the bot's own thinking between frames is not part of them. One match is played unmeasured
// first, so that every repetition plays the same match (see BM_Match).
//
// Per frame: simulation = input + physics steps + per-frame work + routines and transitions +
// after-update; the per-frame work is split into the cutter's walk and the rest; rendering is the
// null backend's CPU side. The table gives medians and the 99th percentile, each phase's median and
// mean, and the grazers and chunks at the end. The game's sounds play as in a run without a sound
// card: the mixer mixes each frame's samples (for nobody); its cost is timed on its own (mix).
//
//   taskset -c 12 ./build/release/bench/bench_match --benchmark_repetitions=5
//
// The scaling case (BM_Crowds/N): the same match, but at the first tap (once the rivals are out)
// every crowd (the user's and the three rivals') is given N followers at once, spawned by the roster at its
// leader as the leaders' own spawns do, with the leader's reach and no growth of it (a reach grown by 0.1 per
// follower would make the holes, not the crowds, the workload). Play goes on as usual; 30 s of game time
// later, 600 frames (10 s) are measured: simulation per frame, its physics steps, and the followers still
// alive (fights thin crowds that spread into each other); the "early" figures are the simulation from 5 to 15
// s after the spawn and the followers alive then.
//
//   taskset -c 12 ./build/release/bench/bench_match --benchmark_filter=Crowds
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animals/AiScript.h"
#include "animals/player.h"
#include "bench/benchMain.h"
#include "field/cutter.h"
#include "field/soilChunk.h"
#include "game/app/autopilot.h"
#include "game/content/content.h"
#include "game/scenes/matchScene.h"
#include "game/sounds/sounds.h"
#include "match/gameManager.h"
#include "menu/StartMenu.h"
#include "platform/audio/audioService.h"
#include "platform/core/core.h"
#include "platform/core/profiler.h"
#include "platform/input/inputSystem.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/services/resources.h"
#include "platform/storage/storage.h"

using namespace platform;

namespace {

constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kFrameLimit = 20 * 60 * 60;
constexpr std::uint32_t kSeed = 0x5eed;

using benchsupport::median;
using benchsupport::percentile;

double mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / static_cast<double>(v.size());
}

struct MatchRun {
  std::vector<double> sim, render, input, fixed, update, cutterWalk, otherUpdate, routines, late, mix;
  int frames = 0;
  bool ended = false, won = false;
  int grazers = 0, chunks = 0, activeChunks = 0, followers = 0;
  std::string crowds;  // each crowd's share at the end
  std::string environment;
};

// The environment whose level lays out the most chunks.
int largestEnvironment(const grazers::Content& content) {
  int best = 0;
  for (std::size_t i = 1; i < content.environments.size(); ++i)
    if (content.environments[i].grassCells > content.environments[static_cast<std::size_t>(best)].grassCells)
      best = static_cast<int>(i);
  return best;
}

MatchRun playMatch(const grazers::Content& content, int environment) {
  MatchRun run;
  run.environment = content.environments[static_cast<std::size_t>(environment)].name;
  Time::reset();
  Screen::reset();
  Random::initState(kSeed);
  MemoryStore store;
  Storage::ScopedStore useStore{store};
  // Every level up to this one bought: the menu plays the highest.
  std::string unlocked = "#0$";
  for (int i = 1; i <= environment; ++i) unlocked += ",#" + std::to_string(i) + "$";
  store.setString("_lvlUnlock", unlocked);
  auto scene = std::make_unique<Scene>();
  scene->system<InputSystem>();
  Renderer& renderer = scene->system<Renderer>();
  renderer.useBackend(std::make_unique<NullBackend>());
  Runtime loop(*scene, false);
  scene->registerBuilder(0, [&](Scene& s) { grazers::buildMatchScene(s, content); });
  scene->loadScene(0);
  scene->processPendingLoad();
  grazers::Autopilot bot(*scene);

  // The menu: until play has loaded the level and the menu has given way.
  gameManager* gm = scene->findObjectOfType<gameManager>();
  StartMenu* menu = scene->findObjectOfType<StartMenu>();
  if (!gm || !menu) return run;
  for (int frame = 0; frame < 600 && menu->gameObject()->activeSelf(); ++frame) {
    loop.frame(kFrameSeconds);
    bot.afterFrame();
  }
  cutter* field = scene->findObjectOfType<cutter>();
  if (!field || menu->gameObject()->activeSelf()) return run;

  Profiler::reset();
  Profiler::setEnabled(true);
  const Profiler::Phase& walk = Profiler::phase("cutter.walk");
  for (int frame = 0; frame < kFrameLimit; ++frame) {
    const double walkBefore = walk.seconds;
    loop.frame(kFrameSeconds);
    const auto& p = loop.lastPhaseTimes();
    run.sim.push_back((p.input + p.fixed + p.update + p.routines + p.late) * 1e3);
    run.render.push_back(p.render * 1e3);
    run.input.push_back(p.input * 1e3);
    run.fixed.push_back(p.fixed * 1e3);
    run.update.push_back(p.update * 1e3);
    run.cutterWalk.push_back((walk.seconds - walkBefore) * 1e3);
    run.otherUpdate.push_back(std::max(0.0, run.update.back() - run.cutterWalk.back()));
    run.routines.push_back(p.routines * 1e3);
    run.late.push_back(p.late * 1e3);
    auto mixStart = std::chrono::steady_clock::now();
    Audio::advance(kFrameSeconds);
    run.mix.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mixStart).count());
    ++run.frames;
    bot.afterFrame();
    GameObject* wonPanel = gm->levelCompletePanel.get();
    GameObject* lostPanel = gm->gameOverPanel.get();
    if ((wonPanel && wonPanel->activeInHierarchy()) || (lostPanel && lostPanel->activeInHierarchy())) {
      run.ended = true;
      run.won = wonPanel && wonPanel->activeInHierarchy();
      break;
    }
  }
  Profiler::setEnabled(false);
  if (!bot.stuck().empty())
    std::fprintf(stderr, "bench_match: the autopilot is stuck: %s\n", bot.stuck().c_str());

  run.grazers = static_cast<int>(field->cutters.size());
  for (Transform* t : field->soilParent->children()) {
    if (!t->gameObject()->getComponent<soilChunk>()) continue;
    ++run.chunks;
    run.activeChunks += t->gameObject()->activeSelf();
  }
  run.followers = run.grazers - 4;
  char share[64];
  for (const auto& [identity, count] : gm->scoreBoard.entries()) {
    std::snprintf(share, sizeof share, "%s%s %.1f %%", run.crowds.empty() ? "" : ", ", identity.c_str(),
                  static_cast<double>(gm->getPercentageOfGrass(identity)));
    run.crowds += share;
  }
  scene->shutdown();
  return run;
}

MatchRun& lastRun() {
  static MatchRun r;
  return r;
}

void BM_Match(benchmark::State& state) {
  LogCapture quiet;
  // Content resolves against the source tree's assets, wherever the benchmark was built.
  Resources::setAssetsDirectory(std::filesystem::path(GRAZERS_SOURCE_DIR) / "assets");
  grazers::Content content = grazers::loadContent();
  if (!content.ok()) {
    state.SkipWithError(content.error.c_str());
    return;
  }
  const int environment = largestEnvironment(content);
  grazers::makeGameSounds();
  // The first match of a run plays otherwise than the later ones, by the game's rules: the
  // navigation-mesh flag is class-wide and stays up once built, so from the second match on the
  // rivals come out within LoadGame, while in the first they wait up to a second for the mesh and
  // the random stream takes another course. One unmeasured match first makes every repetition the
  // same, later match.
  static const bool warmedUp = (playMatch(content, environment), true);
  (void)warmedUp;
  MatchRun run;
  for (auto _ : state) {
    run = playMatch(content, environment);
    double seconds = 0;
    for (std::size_t i = 0; i < run.sim.size(); ++i) seconds += (run.sim[i] + run.render[i]) * 1e-3;
    state.SetIterationTime(seconds);
  }
  if (!run.ended) state.SkipWithError("the match did not reach an end panel");
  state.counters["sim_ms_median"] = median(run.sim);
  state.counters["sim_ms_p99"] = percentile(run.sim, 99);
  state.counters["render_ms_median"] = median(run.render);
  state.counters["cutter_ms_median"] = median(run.cutterWalk);
  state.counters["mix_ms_median"] = median(run.mix);
  state.counters["frames"] = run.frames;
  state.counters["grazers"] = run.grazers;
  state.counters["chunks"] = run.activeChunks;
  lastRun() = std::move(run);
  Resources::setAssetsDirectory({});
}

void printSummary() {
  const MatchRun& r = lastRun();
  if (r.frames == 0) return;
  std::printf("\nWhole match on \"%s\": %d frames (%.1f s of game time), %s\n", r.environment.c_str(),
              r.frames, r.frames * kFrameSeconds,
              !r.ended ? "no end panel"
              : r.won  ? "level complete"
                       : "game over");
  std::printf("  simulation ms per frame: median %6.3f  p99 %6.3f  worst %7.3f\n", median(r.sim),
              percentile(r.sim, 99), percentile(r.sim, 100));
  std::printf("  null rendering ms per frame: median %6.3f  p99 %6.3f\n", median(r.render),
              percentile(r.render, 99));
  auto row = [](const char* name, const std::vector<double>& v) {
    std::printf("    %-28s median %6.3f  mean %6.3f  p99 %6.3f\n", name, median(v), mean(v),
                percentile(v, 99));
  };
  std::printf("  phases, ms per frame:\n");
  row("input", r.input);
  row("physics steps", r.fixed);
  row("the cutter", r.cutterWalk);
  row("other per-frame work", r.otherUpdate);
  row("routines and transitions", r.routines);
  row("after-update", r.late);
  row("rendering (null)", r.render);
  row("sound mix (no device)", r.mix);
  std::printf("  at the end: %d grazers (%d followers), %d chunks in play of %d laid out or split off\n",
              r.grazers, r.followers, r.activeChunks, r.chunks);
  std::printf("  shares: %s\n", r.crowds.c_str());
}

}  // namespace

BENCHMARK(BM_Match)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

struct CrowdsRun {
  std::vector<double> sim, fixed, earlySim;
  int followers = 0, earlyFollowers = 0, spawned = 0;
  bool measured = false;
};

int followersAlive(gameManager& gm) {
  int n = 0;
  for (const auto& [identity, count] : gm.scoreBoard.entries()) n += gm.getMyMinionCount(identity);
  return n;
}

CrowdsRun playCrowds(const grazers::Content& content, int environment, int followersEach) {
  CrowdsRun run;
  Time::reset();
  Screen::reset();
  Random::initState(kSeed);
  MemoryStore store;
  Storage::ScopedStore useStore{store};
  std::string unlocked = "#0$";
  for (int i = 1; i <= environment; ++i) unlocked += ",#" + std::to_string(i) + "$";
  store.setString("_lvlUnlock", unlocked);
  auto scene = std::make_unique<Scene>();
  scene->system<InputSystem>();
  scene->system<Renderer>().useBackend(std::make_unique<NullBackend>());
  Runtime loop(*scene, false);
  scene->registerBuilder(0, [&](Scene& s) { grazers::buildMatchScene(s, content); });
  scene->loadScene(0);
  scene->processPendingLoad();
  grazers::Autopilot bot(*scene);
  gameManager* gm = scene->findObjectOfType<gameManager>();
  if (!gm) return run;
  constexpr int kSettle = 30 * 60, kMeasured = 600;
  int frame = 0, spawnedAt = -1;
  for (; frame < kFrameLimit; ++frame) {
    loop.frame(kFrameSeconds);
    bot.afterFrame();
    // The rivals of a run's first match come out once the navigation mesh is built.
    if (spawnedAt < 0 && gm->gameStarted && scene->findObjectsOfType<AiScript>().size() >= 3) {
      spawnedAt = frame;
      if (auto* user = scene->findObjectOfType<::player>())
        for (int i = 0; i < followersEach; ++i)
          gm->GenerateMinion(user->playerName, user->transform(), gm->playerAnimalIndex(),
                             user->gameObject()->layer(), user->grazzingRadius * 0.5f);
      for (AiScript* rival : scene->findObjectsOfType<AiScript>())
        for (int i = 0; i < followersEach; ++i)
          gm->GenerateMinion(rival->playerName, rival->transform(), rival->AnimalIndex,
                             rival->gameObject()->layer(), rival->grazzingRadius);
      run.spawned = followersAlive(*gm);
    }
    if (spawnedAt >= 0 && frame > spawnedAt) {
      // Also 5 to 15 s after the spawn, before the fights have thinned the crowds.
      const int since = frame - spawnedAt;
      if (since >= 5 * 60 && since < 15 * 60) {
        const auto& p = loop.lastPhaseTimes();
        run.earlySim.push_back((p.input + p.fixed + p.update + p.routines + p.late) * 1e3);
      }
      if (since == 15 * 60) run.earlyFollowers = followersAlive(*gm);
      if (since >= kSettle) break;
    }
  }
  if (spawnedAt < 0) return run;
  for (int i = 0; i < kMeasured; ++i) {
    loop.frame(kFrameSeconds);
    bot.afterFrame();
    const auto& p = loop.lastPhaseTimes();
    run.sim.push_back((p.input + p.fixed + p.update + p.routines + p.late) * 1e3);
    run.fixed.push_back(p.fixed * 1e3);
  }
  run.measured = true;
  for (const auto& [identity, count] : gm->scoreBoard.entries())
    run.followers += gm->getMyMinionCount(identity);
  scene->shutdown();
  return run;
}

void BM_Crowds(benchmark::State& state) {
  LogCapture quiet;
  Resources::setAssetsDirectory(std::filesystem::path(GRAZERS_SOURCE_DIR) / "assets");
  grazers::Content content = grazers::loadContent();
  if (!content.ok()) {
    state.SkipWithError(content.error.c_str());
    return;
  }
  CrowdsRun run;
  for (auto _ : state) {
    run = playCrowds(content, largestEnvironment(content), static_cast<int>(state.range(0)));
    double seconds = 0;
    for (double ms : run.sim) seconds += ms * 1e-3;
    state.SetIterationTime(seconds > 0 ? seconds : 1e-9);
  }
  if (!run.measured) state.SkipWithError("the match never started or ended too soon");
  state.counters["sim_ms_median"] = median(run.sim);
  state.counters["sim_ms_p99"] = percentile(run.sim, 99);
  state.counters["physics_ms_median"] = median(run.fixed);
  state.counters["followers_alive"] = run.followers;
  state.counters["early_sim_ms_median"] = median(run.earlySim);
  state.counters["early_followers_alive"] = run.earlyFollowers;
  state.counters["followers_spawned"] = run.spawned;
  Resources::setAssetsDirectory({});
}
BENCHMARK(BM_Crowds)
    ->ArgName("followers_each")
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Arg(250)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchsupport::runThenSummarise(argc, argv, printSummary); }
