#pragma once
// The match scene of the shipped content (or a changed copy of it), headless or drawn into a
// hidden window, with its own store and analytics, as the program builds it; driven with a
// fixed frame time through the same input path a finger takes.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "analytics/analytics.h"
#include "game/scenes/matchScene.h"
#include "match/gameManager.h"
#include "menu/BuildNavMeshDynamically.h"
#include "menu/StartMenu.h"
#include "menu/zScrollController.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/services/recordingAnalytics.h"
#include "platform/services/resources.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "shippedContent.h"
#include "support/freshState.h"

namespace test {

using namespace platform;

// The match scene of a content, headless (or drawn into a hidden window), with its own store
// and analytics; the in-match interface shown as the start menu shows it on play.
struct ShippedMatch {
  MemoryStore store;
  Storage::ScopedStore useStore{store};
  RecordingAnalytics events;
  Analytics::ScopedBackend useEvents{events};
  grazers::Content content;
  float dt;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<Runtime> loop;
  std::unique_ptr<Window> window;

  // `prepare` fills the store before the scene is built, as an earlier run would have left it.
  explicit ShippedMatch(grazers::Content c = shippedContent(), bool drawn = false,
                        float frameTime = 1.0f / 60, const std::function<void(MemoryStore&)>& prepare = {})
      : content(std::move(c)), dt(frameTime) {
    resetProcessState();
    resetClassWide();
    if (prepare) prepare(store);
    Resources::setAssetsDirectory(std::filesystem::path(GRAZERS_SOURCE_DIR) / "assets");
    scene = std::make_unique<Scene>();
    loop = std::make_unique<Runtime>(*scene, true);
    if (drawn) openWindow();
    scene->registerBuilder(0, [this](Scene& s) { grazers::buildMatchScene(s, content); });
    scene->loadScene(0);
    scene->processPendingLoad();
  }
  ~ShippedMatch() {
    scene->shutdown();
    resetClassWide();
    Resources::setAssetsDirectory({});
  }
  ShippedMatch(const ShippedMatch&) = delete;
  ShippedMatch& operator=(const ShippedMatch&) = delete;

  // What outlives a scene in the process: a fresh program has none of it.
  static void resetClassWide() {
    analytics::instance.reset();
    BuildNavMeshDynamically::isBuildNavMes = false;
    zScrollController::selectedIndex = 0;
    zScrollController::onSelectionChanged.clear();
  }

  // From now on the scene draws into a hidden window of this many screen points; what went wrong
  // when no window opens, else nothing.
  std::string openWindow(int width = WindowOptions{}.width, int height = WindowOptions{}.height) {
    WindowOptions wo;
    wo.hidden = true;
    wo.width = width;
    wo.height = height;
    std::string err;
    window = Window::open(wo, &err);
    if (!window) return "no window: " + err;
    if (!scene->system<Renderer>().useWindow(*window, &err)) return "no drawing into the window: " + err;
    loop->setHeadless(false);
    return {};
  }

  gameManager* gm() const { return scene->findObjectOfType<gameManager>(); }
  // Elements of the interface, shown or hidden.
  GameObject* ui(const std::string& path) const {
    GameObject* canvas = scene->find("Canvas");
    Transform* t =
        canvas ? canvas->transform()->find(path.empty() ? "GamePlay" : "GamePlay/" + path) : nullptr;
    return t ? t->gameObject() : nullptr;
  }
  GameObject* gamePlay() const { return ui(""); }
  InputSystem& input() { return scene->system<InputSystem>(); }

  void frames(int n) { loop->runFrames(n, dt); }
  void seconds(float s) { frames(static_cast<int>(s / dt + 0.5f)); }

  // What the start menu's play does: puts the menu away, shows the in-match interface and
  // loads the level.
  void load(int environment) {
    if (auto* menu = scene->findObjectOfType<StartMenu>()) menu->gameObject()->setActive(false);
    gamePlay()->setActive(true);
    gm()->LoadGame(environment);
  }
  // The same after the first frames, then frames until the rivals are out.
  void play(int environment) {
    frames(2);
    load(environment);
    for (int i = 0; i < 300 && !(gm()->Ai_players && gm()->Ai_players->gameObject()->activeInHierarchy());
         ++i)
      frames(1);
    frames(2);
  }
  void tap(Vector2 at = {270, 600}) {
    input().pointerDown(at);
    frames(1);
    input().pointerUp(at);
    frames(1);
  }
  // The centre of a UI element on the screen, in points.
  Vector2 centreOf(GameObject* go) const {
    auto c = go->getComponent<RectTransform>()->worldCorners();
    Vector3 a = Camera::main()->worldToScreenPoint(c[0]), b = Camera::main()->worldToScreenPoint(c[2]);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
};

}  // namespace test
