// grazers: the game's program. Parses the options, builds the scene and runs the frame loop,
// windowed or headless.
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <string>
#include <vector>

#include "game/app/autopilot.h"
#include "game/app/gamepad.h"
#include "game/app/matchRunner.h"
#include "game/app/options.h"
#include "game/app/replay.h"
#include "game/app/sceneTable.h"
#include "game/app/windowMemory.h"
#include "game/sounds/sounds.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/stopSignals.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

int usageError(const std::string& message) {
  std::fprintf(stderr, "grazers: %s\n%s", message.c_str(), grazers::usage().c_str());
  return 2;
}

int runError(const std::string& message) {
  std::fprintf(stderr, "grazers: %s\n", message.c_str());
  return 1;
}

// The window the run draws in, or none for a headless run. A window that cannot be opened
// turns the run headless, unless a screenshot was asked for. It opens as the player left it
// (windowMemory.h), or, for a replay, at the recorded screen's size.
struct Display {
  std::unique_ptr<Window> window;
  CallbackList<>::Subscription closed;

  // False (with the message written) when the run cannot go on.
  bool open(const grazers::Options& opt, const grazers::Replay* replay, grazers::WindowMemory& memory,
            InputSystem& input, Renderer& renderer, Runtime& loop, bool& headless) {
    if (headless) return true;
    WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.fullscreen = opt.fullscreen;
    if (replay) {
      // The recorded screen, pixel for pixel: the layout and the joystick depend on it.
      wo.width = replay->frames.front().screenWidth;
      wo.height = replay->frames.front().screenHeight;
      wo.highDpi = false;
      wo.resizable = false;
      wo.fullscreenKeys = false;
    } else {
      memory.recall(wo, opt.sizeGiven, opt.fullscreen);
    }
    std::string err;
    window = Window::open(wo, &err);
    if (!window || !renderer.useWindow(*window, &err)) {
      if (!opt.screenshot.empty()) {
        runError("cannot open a window for the screenshot: " + err);
        return false;
      }
      Log::info("cannot open a window (" + err + "): running headless");
      window.reset();
      headless = true;
      loop.setHeadless(true);
      return true;
    }
    input.useWindow(*window);
    closed = window->onClose.subscribe([&loop] { loop.quit(); });
    return true;
  }
};

// --screenshot: asks for the picture once game time reaches --screenshot-at and ends the run
// once it is written.
struct ScreenshotWatch {
  bool asked = false, done = false, failed = false;
  CallbackList<const std::string&, bool>::Subscription shot;
  CallbackList<>::Subscription frameEnd;

  void watch(const grazers::Options& opt, Renderer& renderer, Runtime& loop) {
    if (opt.screenshot.empty()) return;
    shot = renderer.onScreenshot.subscribe([this, &loop, &renderer](const std::string& path, bool ok) {
      done = true;
      if (!ok) {
        runError("could not write the screenshot " + path + " (" + renderer.screenshotError() + ")");
        failed = true;
      }
      loop.quit();
    });
    frameEnd = loop.endOfFrame.subscribe([this, &opt, &renderer] {
      // Counted on the real frames, so a paused game (its clock stopped) is still taken.
      if (!asked && Time::unscaledTime() >= opt.screenshotAt) {
        asked = true;
        renderer.requestScreenshot(opt.screenshot);
      }
    });
  }

  // False (with the message written) when the run ended before the picture was taken.
  bool taken(const grazers::Options& opt) const {
    if (opt.screenshot.empty() || done) return true;
    std::fprintf(stderr,
                 "grazers: the run ended at %.3f s of game time, before the screenshot at %.3f s was taken;"
                 " %s was not written\n",
                 static_cast<double>(Time::unscaledTime()), static_cast<double>(opt.screenshotAt),
                 opt.screenshot.c_str());
    return false;
  }
};

// Runs the built scene until the options' end: a frame count, a match count, a screenshot, the
// window closing, the autopilot stuck or a replay played. Returns the exit status.
int play(const grazers::Options& opt, Scene& scene, Renderer& renderer, Runtime& loop, Window* window,
         bool headless, const grazers::Replay* replay, const grazers::ReplayKeeper::Entries& storeAtStart,
         std::uint32_t seed) {
  ScreenshotWatch screenshot;
  screenshot.watch(opt, renderer, loop);

  // The autopilot and the match count; a run nobody can play ends when it stops making progress.
  std::unique_ptr<grazers::Autopilot> bot;
  // Played by the autopilot or a script, a run is not at the window: losing its focus (which an X
  // server without a window manager does at will) must not pause it. A replay drops the window's
  // input whole and pauses where its recording did.
  if (opt.autoplay || !opt.inputScript.empty()) scene.system<InputSystem>().windowFocus = false;
  if (opt.autoplay) {
    bot = std::make_unique<grazers::Autopilot>(scene);
    bot->attach(loop);
  }
  using grazers::MatchRunner;
  std::unique_ptr<MatchRunner> runner;
  if (replay)
    runner = std::make_unique<MatchRunner>(scene, loop,
                                           MatchRunner::Settings{.matches = replay->match, .out = nullptr});
  else if (opt.autoplay || opt.matches > 0)
    runner = std::make_unique<MatchRunner>(
        scene, loop,
        MatchRunner::Settings{
            .matches = opt.matches, .watchdog = headless || opt.autoplay, .bot = bot.get()});
  else if (opt.scene == "game")
    runner = std::make_unique<MatchRunner>(scene, loop, MatchRunner::Settings{.out = nullptr});
  // The matches a person plays are kept as replays; the autopilot's repeat from their seed.
  std::unique_ptr<grazers::ReplayKeeper> keeper;
  if (opt.scene == "game" && !opt.autoplay && !replay)
    keeper = std::make_unique<grazers::ReplayKeeper>(
        scene.system<InputSystem>(), *runner, dataDirectory(opt.dataDir) / "replays", seed,
        grazers::contentChecksum(Resources::assetsDirectory()), storeAtStart);
  std::unique_ptr<grazers::ReplayPlayer> player;
  if (replay)
    player = std::make_unique<grazers::ReplayPlayer>(*replay, scene.system<InputSystem>(), loop, window);

  int limit = opt.frames;
  if (headless && limit == 0 && opt.matches == 0 && !replay) {
    // Without a window nothing can ask the loop to stop (a fixed --dt no more than the clock);
    // run a short session.
    limit = 600;
    Log::info("headless without --frames: running 600 frames");
  }
  if (!headless && Time::targetFrameRate() <= 0) Time::setTargetFrameRate(60);
  // Headless, a replay runs as fast as it can (a fixed duration is not paced; the replay's own
  // durations replace it).
  loop.run(limit, replay && headless ? Time::maximumDeltaTime() : opt.dt);
  if (int sig = StopSignals::received()) {
    // As shells report a program a signal ended, though this one ended cleanly.
    Log::info(std::string("stopped by ") + StopSignals::name(sig));
    return 128 + sig;
  }
  int status = screenshot.failed ? 1 : 0;
  if (runner && !runner->failure().empty()) status = runError(runner->failure());
  if (replay && !screenshot.done) {
    if (runner->finished() >= replay->match) {
      std::string line = MatchRunner::line(runner->matches()[replay->match - 1]);
      std::printf("%s\n", line.c_str());
      if (grazers::stableLine(line) != replay->line)
        status = runError("the replay did not end as it was recorded:\n  " + replay->line);
    } else if (player->ranOut()) {
      // Its frames played in full and its match did not end: it does not play back as recorded.
      status = runError("the replay ran out of frames before its match " + std::to_string(replay->match) +
                        " ended");
    } else {
      Log::info("the replay was stopped before its match ended");
    }
  }
  if (!screenshot.taken(opt)) status = 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Blocks of 256 KB and more (meshes, pixel buffers, the GL driver's) get mappings of their own,
  // given back when freed. By default glibc raises this threshold whenever such a block is freed,
  // and later ones come from the heap, whose freed space stays resident: a windowed run grew
  // about 11 MB over 25 matches.
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
  // Before SDL starts: a stop signal ends the frame loop, and the run ends as a quit does.
  StopSignals::install();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = grazers::parseOptions(args);
  if (!parsed.options) return usageError(parsed.error);
  const grazers::Options& opt = *parsed.options;
  if (opt.help) {
    std::fputs(grazers::usage().c_str(), stdout);
    return 0;
  }
  Log::setToStdout(true);
  App::describe({.name = "Grazers", .dataFolder = "grazers", .dataDirectoryVariable = "GRAZERS_DATA_DIR"});

  std::optional<ScriptedInput> script;
  if (!opt.inputScript.empty()) {
    std::string err;
    script = ScriptedInput::load(opt.inputScript, &err);
    if (!script) return usageError(err);
  }
  if (!opt.assetsDir.empty()) Resources::setAssetsDirectory(opt.assetsDir);
  const grazers::SceneEntry* entry = grazers::findScene(opt.scene);
  if (!entry) return usageError("unknown scene '" + opt.scene + "'");
  grazers::SceneInputs inputs(opt);
  if (auto problem = grazers::prepareScene(*entry, inputs))
    return problem->usage ? usageError(problem->message) : runError(problem->message);

  // A replay plays only with the content it was recorded with.
  std::optional<grazers::Replay> replay;
  if (!opt.replay.empty()) {
    std::string err;
    replay = grazers::loadReplay(opt.replay, &err);
    if (!replay) {
      std::fprintf(stderr, "grazers: %s\n", err.c_str());
      return 2;
    }
    if (std::string ours = grazers::contentChecksum(Resources::assetsDirectory()); replay->content != ours) {
      std::fprintf(
          stderr,
          "grazers: the replay %s was recorded with other game content (checksum %s; these assets: %s)"
          " and cannot be played back\n",
          opt.replay.c_str(), replay->content.c_str(), ours.c_str());
      return 2;
    }
  }

  bool headless = opt.headless;
  if (!headless && !Window::displayAvailable()) {
    Log::info("no display found: running headless");
    headless = true;
  }
  if (headless && !opt.screenshot.empty())
    return runError("--screenshot needs a window, and this run is headless");

  const std::uint32_t seed = replay ? replay->seed : opt.seed.value_or(0x5eed);
  Random::initState(seed);
  // Held for the whole run; checked before the store is opened, so a second copy touches nothing.
  // A replay touches nothing of the data directory and takes no lock.
  std::optional<DataDirectoryLock> dataLock;
  if (replay) {
    // A replay starts from the store its run began with, and leaves the player's progress and
    // event log alone.
    grazers::fillStore(Storage::install(std::make_unique<MemoryStore>()), *replay);
    Screen::setSize(replay->frames.front().screenWidth, replay->frames.front().screenHeight);
  } else {
    dataLock.emplace(dataDirectory(opt.dataDir));
    if (dataLock->state() == DataDirectoryLock::State::InUse)
      return runError(dataLock->why() + "; quit that one first");
    // Saved progress; a damaged store is set aside and replaced, a locked or read-only one used as a
    // copy; never fatal.
    Storage::openDefault(opt.dataDir);
    // Analytics events stay on this machine, one JSON line each.
    Analytics::install(
        std::make_unique<LocalAnalytics>(dataDirectory(opt.dataDir) / LocalAnalytics::defaultFileName));
    // The glyphs earlier runs made, so the first frame renders none.
    UiAtlas::shared().useCache(dataDirectory(opt.dataDir) / UiAtlas::cacheFileName);
  }

  Scene scene;
  // Input first: every later phase reads this frame's input.
  InputSystem& input = scene.system<InputSystem>();
  Renderer& renderer = scene.system<Renderer>();
  Runtime loop(scene, headless);
  if (std::string err; !grazers::startGameSound(loop, opt.audioOut, !headless, err)) {
    std::fprintf(stderr, "grazers: %s\n", err.c_str());
    return 1;
  }
  Display display;
  grazers::WindowMemory windowMemory(Storage::store());
  if (!display.open(opt, replay ? &*replay : nullptr, windowMemory, input, renderer, loop, headless))
    return 1;
  if (script) input.play(std::move(*script));

  scene.registerBuilder(0, [&](Scene& s) { entry->build(s, inputs); });
  if (opt.scene == "game") grazers::anchorStickOnPlayer(scene);
  // The store as the run begins, for the replays of its matches.
  const auto storeAtStart = Storage::store().entries();
  scene.loadScene(0);
  scene.processPendingLoad();

  int status = play(opt, scene, renderer, loop, display.window.get(), headless, replay ? &*replay : nullptr,
                    storeAtStart, seed);
  if (display.window && !replay) windowMemory.keep(*display.window);
  loop.applicationQuit();
  scene.shutdown();
  Analytics::install(nullptr);  // flushes the buffered events
  Storage::install(nullptr);    // saves what a failed write left pending, or names it
  UiAtlas::shared().saveCache();
  grazers::stopGameSound();  // settles the capture's header
  return status;
}
