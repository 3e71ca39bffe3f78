// grazers: the game's program. Parses the options, builds the scene and runs the frame loop,
// windowed or headless.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "field/core/levelLayout.h"
#include "game/app/autopilot.h"
#include "game/app/matchRunner.h"
#include "game/app/options.h"
#include "game/content/content.h"
#include "game/sandboxes/animalSandbox.h"
#include "game/sandboxes/demoScene.h"
#include "game/sandboxes/environmentView.h"
#include "game/sandboxes/fieldSandbox.h"
#include "game/sandboxes/prototypeScene.h"
#include "game/sandboxes/uiSandbox.h"
#include "game/scenes/matchScene.h"
#include "game/scenes/pausePanel.h"
#include "game/sounds/sounds.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "platform/storage/storage.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

int usageError(const std::string& message) {
  std::fprintf(stderr, "grazers: %s\n%s", message.c_str(), grazers::usage().c_str());
  return 2;
}

// The sandbox's level: the file named by --level, else the one that ships in assets/.
bool loadLevelText(const grazers::Options& opt, std::string& text, std::string& error) {
  if (!opt.levelFile.empty()) {
    auto t = readWholeFile(opt.levelFile, &error, field::maxLevelBytes);
    if (!t) return false;
    stripByteOrderMark(*t);
    if (std::string problem = field::levelTextProblem(*t); !problem.empty()) {
      error = "level file " + opt.levelFile + ": " + problem;
      return false;
    }
    text = std::move(*t);
    return true;
  }
  auto t = Resources::loadText("Levels/sandbox");
  if (!t) {
    error = "the default level assets/Levels/sandbox.txt is missing";
    return false;
  }
  text = *t;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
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
  grazers::FieldSandboxSettings sandbox;
  if (opt.scene == "field") {
    std::string err;
    if (!loadLevelText(opt, sandbox.levelText, err)) return usageError(err);
  }
  std::optional<grazers::PrototypeSettings> prototype;
  if (opt.scene == "prototype") {
    std::string err;
    prototype = grazers::loadPrototypeSettings(err);
    if (!prototype) {
      std::fprintf(stderr, "grazers: %s\n", err.c_str());
      return 1;
    }
  }
  // Content is checked whole before anything is built: a broken file stops the start here.
  grazers::Content content;
  if (opt.scene == "game" || opt.scene == "animals" || opt.scene == "environment") {
    content = grazers::loadContent();
    if (!content.ok()) {
      std::fprintf(stderr, "grazers: %s\n", content.error.c_str());
      return 1;
    }
  }

  bool headless = opt.headless;
  if (!headless && !Window::displayAvailable()) {
    Log::info("no display found: running headless");
    headless = true;
  }
  if (headless && !opt.screenshot.empty()) {
    std::fprintf(stderr, "grazers: --screenshot needs a window, and this run is headless\n");
    return 1;
  }

  Random::initState(opt.seed.value_or(0x5eed));
  // Saved progress; a damaged store is set aside and replaced, a locked one used as a copy; never fatal.
  Storage::openDefault(opt.dataDir);
  // Analytics events stay on this machine, one JSON line each.
  Analytics::install(
      std::make_unique<LocalAnalytics>(dataDirectory(opt.dataDir) / LocalAnalytics::defaultFileName));

  Scene scene;
  // Input first: every later phase reads this frame's input.
  InputSystem& input = scene.system<InputSystem>();
  Renderer& renderer = scene.system<Renderer>();
  std::unique_ptr<Window> window;
  Runtime loop(scene, headless);
  if (std::string err; !grazers::startGameSound(loop, opt.audioOut, !headless, err)) {
    std::fprintf(stderr, "grazers: %s\n", err.c_str());
    return 1;
  }
  CallbackList<>::Subscription closed;
  if (!headless) {
    WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.fullscreen = opt.fullscreen;
    std::string err;
    window = Window::open(wo, &err);
    if (!window || !renderer.useWindow(*window, &err)) {
      if (!opt.screenshot.empty()) {
        std::fprintf(stderr, "grazers: cannot open a window for the screenshot: %s\n", err.c_str());
        return 1;
      }
      Log::info("cannot open a window (" + err + "): running headless");
      window.reset();
      headless = true;
      loop.setHeadless(true);
    } else {
      input.useWindow(*window);
      closed = window->onClose.subscribe([&] { loop.quit(); });
    }
  }
  if (script) input.play(std::move(*script));

  if (opt.scene == "field")
    scene.registerBuilder(0, [&](Scene& s) { grazers::buildFieldSandbox(s, sandbox); });
  else if (opt.scene == "prototype")
    scene.registerBuilder(0, [&](Scene& s) { grazers::buildPrototypeScene(s, *prototype); });
  else if (opt.scene == "environment")
    scene.registerBuilder(0, [&](Scene& s) { grazers::buildEnvironmentView(s, content, opt.environment); });
  else if (opt.scene == "animals")
    scene.registerBuilder(0, [&](Scene& s) { grazers::buildAnimalSandbox(s, content); });
  else if (opt.scene == "ui")
    scene.registerBuilder(0, grazers::buildUiSandbox);
  else if (opt.scene == "demo")
    scene.registerBuilder(0, grazers::buildDemoScene);
  else
    scene.registerBuilder(0, [&](Scene& s) { grazers::buildMatchScene(s, content); });
  scene.loadScene(0);
  scene.processPendingLoad();

  // A screenshot ends the run once it is written.
  bool screenshotAsked = false, screenshotDone = false;
  int status = 0;
  CallbackList<const std::string&, bool>::Subscription shot;
  CallbackList<>::Subscription frameEnd;
  if (!opt.screenshot.empty()) {
    shot = renderer.onScreenshot.subscribe([&](const std::string& path, bool ok) {
      screenshotDone = true;
      if (!ok) {
        std::fprintf(stderr, "grazers: could not write the screenshot %s\n", path.c_str());
        status = 1;
      }
      loop.quit();
    });
    frameEnd = loop.endOfFrame.subscribe([&] {
      // Counted on the real frames, so a paused game (its clock stopped) is still taken.
      if (!screenshotAsked && Time::unscaledTime() >= opt.screenshotAt) {
        screenshotAsked = true;
        renderer.requestScreenshot(opt.screenshot);
      }
    });
  }

  // The autopilot and the match count; a run nobody can play ends when it stops making progress.
  std::unique_ptr<Autopilot> bot;
  // Played by the autopilot or a script, a run is not at the window: losing its focus (which
  // an X server without a window manager does at will) must not pause it.
  if (opt.autoplay || !opt.inputScript.empty()) grazers::matchPause::followFocus = false;
  if (opt.autoplay) {
    bot = std::make_unique<Autopilot>(scene);
    bot->attach(loop);
  }
  std::unique_ptr<MatchRunner> runner;
  if (opt.autoplay || opt.matches > 0)
    runner = std::make_unique<MatchRunner>(
        scene, loop,
        MatchRunner::Settings{
            .matches = opt.matches, .watchdog = headless || opt.autoplay, .bot = bot.get()});

  int limit = opt.frames;
  if (headless && limit == 0 && opt.dt == 0 && opt.matches == 0) {
    // Without a window nothing can ask the loop to stop; run a short session.
    limit = 600;
    Log::info("headless without --frames: running 600 frames");
  }
  if (!headless && Time::targetFrameRate() <= 0) Time::setTargetFrameRate(60);
  loop.run(limit, opt.dt);
  if (runner && !runner->failure().empty()) {
    std::fprintf(stderr, "grazers: %s\n", runner->failure().c_str());
    status = 1;
  }
  if (!opt.screenshot.empty() && !screenshotDone) {
    std::fprintf(stderr,
                 "grazers: the run ended at %.3f s of game time, before the screenshot at %.3f s was taken;"
                 " %s was not written\n",
                 static_cast<double>(Time::unscaledTime()), static_cast<double>(opt.screenshotAt),
                 opt.screenshot.c_str());
    status = 1;
  }
  loop.applicationQuit();
  scene.shutdown();
  Analytics::install(nullptr);  // flushes the buffered events
  Storage::install(nullptr);    // saves what a failed write left pending, or names it
  grazers::stopGameSound();     // settles the capture's header
  return status;
}
