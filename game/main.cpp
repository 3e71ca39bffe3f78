// grazers: the game's program. Parses the options, builds the scene and runs the frame loop,
// windowed or headless.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/demoScene.h"
#include "game/options.h"
#include "platform/core/core.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "platform/storage/storage.h"

using namespace platform;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = grazers::parseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "grazers: %s\n%s", parsed.error.c_str(), grazers::usage().c_str());
    return 2;
  }
  const grazers::Options& opt = *parsed.options;
  if (opt.help) {
    std::fputs(grazers::usage().c_str(), stdout);
    return 0;
  }
  Log::setToStdout(true);

  bool headless = opt.headless;
  if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    Log::info("no display found: running headless");
    headless = true;
  }
  if (!headless) {
    // The window and renderer are not part of this build yet.
    Log::info("no window backend in this build: running headless");
    headless = true;
  }
  Random::initState(opt.seed.value_or(0x5eed));
  // Saved progress; a damaged or unreadable store is set aside and replaced, never fatal.
  Storage::openDefault(opt.dataDir);
  // Analytics events stay on this machine, one JSON line each.
  Analytics::install(std::make_unique<LocalAnalytics>(dataDirectory(opt.dataDir) / LocalAnalytics::defaultFileName));

  Scene scene;
  Runtime loop(scene, headless);
  scene.registerBuilder(0, grazers::buildDemoScene);
  scene.loadScene(0);
  scene.processPendingLoad();

  int limit = opt.frames;
  if (headless && limit == 0 && opt.dt == 0) {
    // Without a window nothing can ask the loop to stop; run a short session.
    limit = 600;
    Log::info("headless without --frames: running 600 frames");
  }
  loop.run(limit, opt.dt);
  loop.applicationQuit();
  scene.shutdown();
  Analytics::install(nullptr);  // flushes the buffered events
  return 0;
}
