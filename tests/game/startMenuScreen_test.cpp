#include "game/startMenuScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analytics/analytics.h"
#include "game/matchScene.h"
#include "match/gameManager.h"
#include "menu/BuildNavMeshDynamically.h"
#include "menu/StartMenu.h"
#include "menu/zScrollController.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/services/recordingAnalytics.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "shippedContent.h"
#include "support/freshState.h"

using namespace platform;
using namespace grazers;

namespace {

// The match scene of the shipped content with its start menu, headless on the 540 x 960 portrait
// screen, with a store of its own holding `coins` and, when given, an unlocked-levels record.
struct MenuMatch {
  MemoryStore store;
  Storage::ScopedStore useStore{store};
  RecordingAnalytics events;
  Analytics::ScopedBackend useEvents{events};
  std::unique_ptr<Scene> scene;
  std::unique_ptr<Runtime> loop;
  StartMenu* menu = nullptr;
  zScrollController* carousel = nullptr;

  explicit MenuMatch(int coins = 0, const char* unlocked = nullptr) {
    test::resetProcessState();
    analytics::instance.reset();
    BuildNavMeshDynamically::isBuildNavMes = false;
    zScrollController::selectedIndex = 0;
    zScrollController::onSelectionChanged.clear();
    store.setInt("_coins", coins);
    if (unlocked) store.setString("_lvlUnlock", unlocked);
    scene = std::make_unique<Scene>();
    loop = std::make_unique<Runtime>(*scene, true);
    scene->registerBuilder(0, [](Scene& s) { buildMatchScene(s, test::shippedContent()); });
    scene->loadScene(0);
    scene->processPendingLoad();
    menu = scene->findObjectOfType<StartMenu>();
    carousel = scene->findObjectOfType<zScrollController>();
  }
  ~MenuMatch() {
    scene->shutdown();
    analytics::instance.reset();
    zScrollController::onSelectionChanged.clear();
  }

  static constexpr float dt = 1.0f / 60;
  void seconds(float s) { loop->runFrames(static_cast<int>(s / dt + 0.5f), dt); }
  InputSystem& input() { return scene->system<InputSystem>(); }

  // Where a UI element shows on the screen (pixels from the bottom-left).
  static Vector2 screenCentre(GameObject* go) {
    auto corners = go->getComponent<RectTransform>()->worldCorners();
    Vector3 a = Camera::main()->worldToScreenPoint(corners[0]),
            b = Camera::main()->worldToScreenPoint(corners[2]);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
  static Vector2 screenOf(Transform* t) {
    Vector3 p = Camera::main()->worldToScreenPoint(t->position());
    return {p.x, p.y};
  }
  // A finger's press and release on the element, a few frames apart.
  void press(GameObject* go) {
    Vector2 at = screenCentre(go);
    input().pointerDown(at);
    seconds(0.05f);
    input().pointerUp(at);
    seconds(dt);
  }
  // A finger's drag from `from` by `by` pixels, in small steps, then lifted.
  void drag(Vector2 from, Vector2 by) {
    input().pointerDown(from);
    seconds(dt * 2);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
      input().pointerMove(from + by * (static_cast<float>(i) / steps));
      seconds(dt);
    }
    input().pointerUp(from + by);
    seconds(0.4f);  // the snap's glide
  }
  Transform* card(int i) const { return menu->scroll->getChild(i); }
};

}  // namespace

// The play button pressed as a finger presses it: the loading panel shows at once, and after
// half a second the match of the selected level is loaded, the other levels are gone and the
// menu is put away.
TEST(StartMenuScreen, PlayThroughThePointerLoadsTheSelectedLevel) {
  ASSERT_TRUE(test::shippedContent().ok()) << test::shippedContent().error;
  // 25 coins buy level 1 on the menu's first frame, which selects it.
  MenuMatch m(25);
  ASSERT_NE(m.menu, nullptr);
  ASSERT_NE(m.carousel, nullptr);
  m.seconds(0.2f);
  EXPECT_EQ(zScrollController::selectedIndex, 1);
  EXPECT_EQ(m.store.getInt("_coins"), 5);
  ASSERT_TRUE(m.menu->playButton);

  m.press(m.menu->playButton.get());
  EXPECT_TRUE(m.menu->loadingPanel->activeInHierarchy());
  EXPECT_FALSE(m.menu->settingButton->activeSelf());
  EXPECT_TRUE(m.menu->gameObject()->activeInHierarchy()) << "the match waits for the loading panel";
  m.seconds(0.6f);

  EXPECT_FALSE(m.menu->gameObject()->activeInHierarchy());
  EXPECT_TRUE(m.menu->gamePlay->activeSelf());
  EXPECT_TRUE(m.menu->infoPanel->activeSelf());
  for (int i = 0; i < 4; ++i) {
    GameObject* level = m.scene->find("Level" + std::to_string(i));
    if (i == 1) {
      ASSERT_NE(level, nullptr);
      EXPECT_TRUE(level->activeSelf());
    } else {
      EXPECT_EQ(level, nullptr) << "level " << i << " is destroyed";
    }
  }
  auto* gm = m.scene->findObjectOfType<gameManager>();
  ASSERT_NE(gm, nullptr);
  EXPECT_GT(gm->maxScore, 0) << "the level's field is laid out";
  EXPECT_EQ(m.events.count(AnalyticsCall::Kind::Progression), 1) << "one level start reported";
}

// A finger drags the stack of cards up or down; on release the card nearest the marker is
// selected and lines up with it: the carousel's collider, camera and marker fit together.
TEST(StartMenuScreen, DraggingTheCardsSelectsTheNearestLevel) {
  struct Case {
    const char* what;
    int startAt;  // the level selected before the drag (all levels unlocked)
    float steps;  // how far the finger moves up, in card steps on the screen
    int selected;
  } cases[] = {
      {"a short drag falls back", 0, 0.3f, 0},          {"one card up brings the next level", 0, 1.0f, 1},
      {"past the last card stops at it", 1, 6.0f, 3},   {"down brings the previous level", 2, -1.0f, 1},
      {"past the first card stops at it", 2, -5.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuMatch m(0, "#0$,#1$,#2$,#3$");
    m.seconds(0.1f);
    m.carousel->SetSelected(c.startAt);
    m.seconds(0.1f);
    ASSERT_EQ(zScrollController::selectedIndex, c.startAt);
    Vector2 rest = MenuMatch::screenOf(m.card(c.startAt));
    float step = MenuMatch::screenOf(m.card(0)).y - MenuMatch::screenOf(m.card(1)).y;
    ASSERT_GT(step, 100) << "the next card lies a good way down the screen";
    // The finger's motion reaches the cards at the share that world z takes of the screen's up.
    float share = m.carousel->cam->transform()->up().z;
    m.drag(rest, {0, c.steps * step / share});
    EXPECT_EQ(zScrollController::selectedIndex, c.selected);
    EXPECT_EQ(m.store.getInt("_currentEnvironment"), c.selected);
    Vector2 now = MenuMatch::screenOf(m.card(c.selected));
    EXPECT_NEAR(now.x, rest.x, 0.5f) << "the cards move straight up and down";
    EXPECT_NEAR(now.y, rest.y, 0.5f) << "the selected card rests where the first one did";
    EXPECT_EQ(m.menu->levelLock->transform()->parent(), m.card(c.selected));
    EXPECT_FALSE(m.menu->levelLock->activeSelf());
  }
}

// On a fresh store only the first level is open: dragging onto the second shows the lock there
// and hides the preview and the animal buttons; play then starts the first level.
TEST(StartMenuScreen, ALockedCardShowsTheLockAndPlayFallsBack) {
  MenuMatch m;
  m.seconds(0.1f);
  EXPECT_TRUE(m.menu->animalParent->gameObject()->activeSelf());
  EXPECT_EQ(m.menu->diamondText->text(), "0/20");
  Vector2 rest = MenuMatch::screenOf(m.card(0));
  float step = rest.y - MenuMatch::screenOf(m.card(1)).y;
  m.drag(rest, {0, step / m.carousel->cam->transform()->up().z});
  ASSERT_EQ(zScrollController::selectedIndex, 1);
  EXPECT_TRUE(m.menu->levelLock->activeSelf());
  EXPECT_EQ(m.menu->levelLock->transform()->parent(), m.card(1));
  EXPECT_FALSE(m.menu->animalParent->gameObject()->activeSelf());
  EXPECT_FALSE(m.menu->changeCharacterButton->activeSelf());
  EXPECT_FALSE(m.menu->progress->transform()->parent()->gameObject()->activeSelf());

  m.press(m.menu->playButton.get());
  m.seconds(0.6f);
  EXPECT_NE(m.scene->find("Level0"), nullptr);
  EXPECT_EQ(m.scene->find("Level1"), nullptr);
  EXPECT_EQ(m.store.getInt("_currentEnvironment"), 0);
}
