#pragma once
// The match scene of the shipped content (start menu included), headless on the portrait
// screen, with a store and an analytics backend of its own. `prepare` fills the store before the
// scene is built, as a previous run would have left it.
#include <functional>
#include <memory>

#include "analytics/analytics.h"
#include "game/matchScene.h"
#include "match/gameManager.h"
#include "menu/BuildNavMeshDynamically.h"
#include "menu/zScrollController.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/services/recordingAnalytics.h"
#include "platform/storage/storage.h"
#include "shippedContent.h"
#include "support/freshState.h"

namespace test {

struct ShippedMatch {
  platform::MemoryStore store;
  platform::Storage::ScopedStore useStore{store};
  platform::RecordingAnalytics events;
  platform::Analytics::ScopedBackend useEvents{events};
  std::unique_ptr<platform::Scene> scene;
  std::unique_ptr<platform::Runtime> loop;
  gameManager* gm = nullptr;

  explicit ShippedMatch(const std::function<void(platform::MemoryStore&)>& prepare = {}) {
    resetProcessState();
    resetClassWide();
    if (prepare) prepare(store);
    scene = std::make_unique<platform::Scene>();
    loop = std::make_unique<platform::Runtime>(*scene, true);
    scene->registerBuilder(0, [](platform::Scene& s) { grazers::buildMatchScene(s, shippedContent()); });
    scene->loadScene(0);
    scene->processPendingLoad();
    gm = scene->findObjectOfType<gameManager>();
  }
  ~ShippedMatch() {
    scene->shutdown();
    resetClassWide();
  }
  ShippedMatch(const ShippedMatch&) = delete;
  ShippedMatch& operator=(const ShippedMatch&) = delete;

  platform::InputSystem& input() { return scene->system<platform::InputSystem>(); }

  // What outlives a scene in the process: a fresh program has none of it.
  static void resetClassWide() {
    analytics::instance.reset();
    BuildNavMeshDynamically::isBuildNavMes = false;
    zScrollController::selectedIndex = 0;
    zScrollController::onSelectionChanged.clear();
  }
};

}  // namespace test
