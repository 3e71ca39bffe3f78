#include "game/scenes/startMenuScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/looks/animalModels.h"
#include "match/gameManager.h"
#include "menu/StartMenu.h"
#include "menu/zScrollController.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/services/recordingAnalytics.h"
#include "platform/storage/sqliteStore.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "support/playScreenshot.h"
#include "support/shippedContent.h"
#include "support/shippedMatch.h"
#include "support/tempDir.h"

using namespace platform;
using namespace grazers;

namespace {

// The match scene with its start menu, at 60 frames a second; the store holds `coins` and, when
// given, an unlocked-levels record.
struct MenuMatch : test::ShippedMatch {
  StartMenu* menu = nullptr;
  zScrollController* carousel = nullptr;

  explicit MenuMatch(int coins = 0, const char* unlocked = nullptr, int screenWidth = 540,
                     int screenHeight = 960)
      : ShippedMatch(test::shippedContent(), false, 1.0f / 60, [&](MemoryStore& s) {
          s.setInt("_coins", coins);
          if (unlocked) s.setString("_lvlUnlock", unlocked);
          Screen::setSize(screenWidth, screenHeight);
        }) {
    menu = scene->findObjectOfType<StartMenu>();
    carousel = scene->findObjectOfType<zScrollController>();
  }

  static Vector2 screenOf(Transform* t) {
    Vector3 p = Camera::main()->worldToScreenPoint(t->position());
    return {p.x, p.y};
  }
  // A press and release on the element, a few frames apart, by the mouse or by a finger.
  void press(GameObject* go, bool touch = false) {
    Vector2 at = centreOf(go);
    if (touch)
      input().touch(1, TouchPhase::Began, at);
    else
      input().pointerDown(at);
    seconds(0.05f);
    if (touch)
      input().touch(1, TouchPhase::Ended, at);
    else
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

// The play button pressed by the mouse or a finger: the loading panel shows at once, and after
// half a second the match of the selected level is loaded, the other levels are gone and the
// menu is put away.
TEST(StartMenuScreen, PlayThroughThePointerLoadsTheSelectedLevel) {
  ASSERT_TRUE(test::shippedContent().ok()) << test::shippedContent().error;
  for (bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "touch" : "mouse");
    // 25 coins buy level 1 on the menu's first frame, which selects it.
    MenuMatch m(25);
    ASSERT_NE(m.menu, nullptr);
    ASSERT_NE(m.carousel, nullptr);
    m.seconds(0.2f);
    EXPECT_EQ(zScrollController::selectedIndex, 1);
    EXPECT_EQ(m.store.getInt("_coins"), 5);
    ASSERT_TRUE(m.menu->playButton);

    m.press(m.menu->playButton.get(), touch);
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
    gameManager* gm = m.gm();
    ASSERT_NE(gm, nullptr);
    EXPECT_GT(gm->maxScore, 0) << "the level's field is laid out";
    EXPECT_EQ(m.events.count(AnalyticsCall::Kind::Progression), 1) << "one level start reported";
  }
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
    m.drag(rest, {0, c.steps * step});
    EXPECT_EQ(zScrollController::selectedIndex, c.selected);
    EXPECT_EQ(m.store.getInt("_currentEnvironment"), c.selected);
    Vector2 now = MenuMatch::screenOf(m.card(c.selected));
    EXPECT_NEAR(now.x, rest.x, 0.5f) << "the cards move straight up and down";
    EXPECT_NEAR(now.y, rest.y, 0.5f) << "the selected card rests where the first one did";
    EXPECT_EQ(m.menu->levelLock->transform()->parent(), m.card(c.selected));
    EXPECT_FALSE(m.menu->levelLock->activeSelf());
  }
}

// While the finger is down the card under it keeps under it, straight up the screen, as a
// card held by a finger should, and on release the next card comes to rest where the first
// did: on the portrait screen, on a taller one (where the match widens its camera) and on a
// landscape window (where the menu is shrunk to fit).
TEST(StartMenuScreen, TheCardsFollowTheFingerOneToOneOnEveryScreen) {
  struct Case {
    int width, height;
  } screens[] = {{540, 960}, {540, 1200}, {1280, 720}};
  for (const Case& c : screens) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    MenuMatch m(0, nullptr, c.width, c.height);
    m.seconds(0.1f);
    Vector2 rest = MenuMatch::screenOf(m.card(0));
    float step = rest.y - MenuMatch::screenOf(m.card(1)).y;
    ASSERT_GT(step, 100);
    m.input().pointerDown(rest);
    m.seconds(m.dt * 2);
    for (float share : {0.1f, 0.3f, 0.45f, -0.15f, 0.9f}) {
      SCOPED_TRACE(share);
      m.input().pointerMove(rest + Vector2{25, share * step});
      m.seconds(m.dt * 2);
      Vector2 now = MenuMatch::screenOf(m.card(0));
      EXPECT_NEAR(now.y - rest.y, share * step, 1.0f);
      EXPECT_NEAR(now.x, rest.x, 0.01f) << "sideways motion moves nothing";
    }
    m.input().pointerUp(rest + Vector2{25, 0.9f * step});
    m.seconds(0.4f);
    EXPECT_EQ(zScrollController::selectedIndex, 1);
    Vector2 now = MenuMatch::screenOf(m.card(1));
    EXPECT_NEAR(now.x, rest.x, 0.5f);
    EXPECT_NEAR(now.y, rest.y, 0.5f);
  }
}

// After a match the end panel's button reloads the scene: the menu comes back on the level that
// was played, bought with the coins the match earned, and its carousel and buttons work again
// (the old menu's subscription to the class-wide selection went with it).
TEST(StartMenuScreen, TheMenuComesBackAfterTheMatchAndWorks) {
  MenuMatch m(0, "#0$,#1$");
  m.seconds(0.1f);
  ASSERT_EQ(zScrollController::selectedIndex, 1);
  m.press(m.menu->playButton.get());
  m.seconds(0.6f);
  ASSERT_FALSE(m.menu->gameObject()->activeInHierarchy());
  m.store.setInt("_coins", 60);  // what the match paid out
  m.gm()->NextRestartGame();
  m.seconds(0.1f);

  auto* menu = m.scene->findObjectOfType<StartMenu>();
  ASSERT_NE(menu, nullptr);
  m.menu = menu;
  m.carousel = m.scene->findObjectOfType<zScrollController>();
  EXPECT_TRUE(menu->gameObject()->activeInHierarchy());
  EXPECT_EQ(zScrollController::onSelectionChanged.size(), 1) << "only the new menu listens";
  EXPECT_EQ(zScrollController::selectedIndex, 2) << "60 coins bought the third level";
  EXPECT_EQ(m.store.getInt("_coins"), 10);
  EXPECT_EQ(menu->diamondText->text(), "10/80");
  EXPECT_EQ(m.store.getString("_lvlUnlock"), "#0$,#1$,#2$");
  Vector2 rest = MenuMatch::screenOf(m.card(2));
  m.drag(rest, {0, -(MenuMatch::screenOf(m.card(0)).y - MenuMatch::screenOf(m.card(1)).y)});
  EXPECT_EQ(zScrollController::selectedIndex, 1);
  EXPECT_NEAR(MenuMatch::screenOf(m.card(1)).y, rest.y, 0.5f);
  m.press(menu->playButton.get());
  m.seconds(0.6f);
  EXPECT_NE(m.scene->find("Level1"), nullptr);
  EXPECT_EQ(m.scene->find("Level2"), nullptr);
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
  m.drag(rest, {0, step});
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

// --- The menu as a player sees it --------------------------------------------------------------

namespace {

struct PixelBox {
  int x0, y0, x1, y1;  // pixels from the bottom-left, end exclusive
};

// Where the menu's parts show on the 540 x 960 screen, and how far a finger drags for one card:
// the same scene built headless.
struct MenuLayout {
  PixelBox face;     // a bare corner of the selected card's face, clear of its labels and map
  PixelBox preview;  // where the first preview stands on the selected card
  PixelBox lock;     // the middle of the lock's body
  PixelBox bar;      // the best bar's fill, whole
  Vector2 slot;      // the selected card's origin
  float dragPerCard = 0;

  MenuLayout() {
    MenuMatch m;
    m.seconds(0.1f);
    slot = MenuMatch::screenOf(m.card(0));
    // The part of a rectangle between the fractions (fx0, fy0) and (fx1, fy1) of its sides.
    auto part = [](GameObject* go, float fx0, float fy0, float fx1, float fy1) {
      auto c = go->getComponent<RectTransform>()->worldCorners();
      Vector3 a = Camera::main()->worldToScreenPoint(c[0]), b = Camera::main()->worldToScreenPoint(c[2]);
      auto lerp = [](float u, float v, float f) { return static_cast<int>(std::lround(u + (v - u) * f)); };
      return PixelBox{lerp(a.x, b.x, fx0), lerp(a.y, b.y, fy0), lerp(a.x, b.x, fx1), lerp(a.y, b.y, fy1)};
    };
    Transform* card = m.card(0);
    face = part(card->find("Face")->gameObject(), 0.015f, 0.03f, 0.06f, 0.09f);
    lock = part(m.menu->levelLock->transform()->find("Body")->gameObject(), 0.2f, 0.2f, 0.8f, 0.8f);
    bar = part(m.menu->progress->gameObject(), 0, 0, 1, 1);
    // Above where the animal stands (and above the lock's caption), up to the card's title band.
    PixelBox band = part(card->find("Band")->gameObject(), 0, 0, 1, 1);
    preview = {static_cast<int>(slot.x) - 90, static_cast<int>(slot.y) + 40, static_cast<int>(slot.x) + 90,
               band.y0};
    dragPerCard = slot.y - MenuMatch::screenOf(m.card(1)).y;
  }
};

template <class Pred>
int countIn(const Image& img, const PixelBox& b, Pred p) {
  int n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) n += p(img.at(x, y)) ? 1 : 0;
  return n;
}
int area(const PixelBox& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

// The median of each channel over the box.
Color32 medianIn(const Image& img, const PixelBox& b) {
  std::vector<int> ch[3];
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      Color32 c = img.at(x, y);
      ch[0].push_back(c.r);
      ch[1].push_back(c.g);
      ch[2].push_back(c.b);
    }
  auto mid = [](std::vector<int>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return static_cast<std::uint8_t>(v[v.size() / 2]);
  };
  return {mid(ch[0]), mid(ch[1]), mid(ch[2]), 255};
}

::testing::AssertionResult near(Color32 got, Color want, int tolerance) {
  Color32 w = Color32::from(want);
  if (std::abs(got.r - w.r) <= tolerance && std::abs(got.g - w.g) <= tolerance &&
      std::abs(got.b - w.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), expected (" << int(w.r)
         << ", " << int(w.g) << ", " << int(w.b) << ")";
}

bool woolWhite(Color32 c) { return c.r > 225 && c.g > 225 && c.b > 225; }
bool lockGold(Color32 c) { return c.r > 225 && c.g > 170 && c.g < 220 && c.b < 90; }

// A card's face as it shows: its level's colour, under the lock's veil while the level is locked.
Color faceOf(int level, bool locked) {
  Color bg = test::shippedContent().environments[level].background;
  return locked ? Color::lerp(bg, {0.06f, 0.08f, 0.10f, 1}, 0.55f) : bg;
}

std::string writeScript(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
  std::string path = (dir / name).string();
  std::ofstream(path) << text;
  return path;
}

}  // namespace

// Under a real window, a finger drags the stack by 0 to 3 cards: each level's card comes to rest
// in the middle with its own colour; the first shows the chosen animal, the locked ones the lock.
TEST(StartMenuScreen, ScreenshotsShowEveryCardWithItsPreviewOrItsLock) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  MenuLayout at;
  ASSERT_GT(at.dragPerCard, 100);
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    auto dir = test::makeTempDir("menushot");
    // One stroke per card, each a card's length up the screen.
    std::ostringstream script;
    float y0 = at.slot.y - at.dragPerCard * 0.4f;
    for (int k = 0; k < level; ++k) {
      float t = 0.3f + k * 0.7f;
      script << t << " down " << at.slot.x << " " << y0 << "\n"
             << t + 0.05f << " move " << at.slot.x << " " << y0 + at.dragPerCard << " 0.3\n"
             << t + 0.4f << " up\n";
    }
    std::string err;
    Image shot = test::playScreenshot("--dt 0.0166667 --input " + writeScript(dir, "drag.txt", script.str()),
                                      "2.4", dir, &err);
    ASSERT_FALSE(shot.empty()) << err;
    ASSERT_EQ(shot.width, 540);
    const bool locked = level > 0;  // a fresh store opens the first level only
    EXPECT_TRUE(near(medianIn(shot, at.face), faceOf(level, locked), 14)) << "the card of level " << level;
    int wool = countIn(shot, at.preview, woolWhite), gold = countIn(shot, at.lock, lockGold);
    if (locked) {
      EXPECT_GT(gold, area(at.lock) * 8 / 10) << "the lock shows on the locked card";
      EXPECT_LT(wool, 30) << "and no preview";
    } else {
      EXPECT_GT(wool, 400) << "the sheep stands on the open card";
      EXPECT_EQ(gold, 0);
    }
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
  }
}

// What one run stores the next one shows: coins got in the first run (a coin per press of the
// space key) buy the second level when the program starts again, which opens on that level's
// card with its best share on the bar.
TEST(StartMenuScreen, ASecondRunShowsTheStoredCoinsAndBestShare) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  MenuLayout at;
  auto dir = test::makeTempDir("menurun");
  std::string keys;
  for (int i = 0; i < 25; ++i) {
    keys += std::to_string(0.2 + i * 0.1) + " key down space\n";
    keys += std::to_string(0.25 + i * 0.1) + " key up space\n";
  }
  std::string first = std::string(GRAZERS_EXE) + " --headless --dt 0.0166667 --frames 240 --input " +
                      writeScript(dir, "coins.txt", keys) + " --data-dir " + dir.string() + " > " +
                      (dir / "first.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(first.c_str()), 0) << first;
  {
    SqliteStore store(dir / SqliteStore::defaultFileName);
    ASSERT_EQ(store.getInt("_coins"), 25);
    // As a finished match on the second level leaves it.
    store.setString("playerBestProgress", ",#1=42.5");
  }
  std::string err;
  Image shot = test::playScreenshot("--dt 0.0166667", "1.5", dir, &err);
  ASSERT_FALSE(shot.empty()) << err;
  EXPECT_TRUE(near(medianIn(shot, at.face), faceOf(1, false), 14)) << "the second level's card, open";
  EXPECT_EQ(countIn(shot, at.lock, lockGold), 0);
  int mid = (at.bar.y0 + at.bar.y1) / 2, filled = 0;
  for (int x = at.bar.x0; x < at.bar.x1; ++x) filled += lockGold(shot.at(x, mid)) ? 1 : 0;
  EXPECT_NEAR(static_cast<float>(filled) / (at.bar.x1 - at.bar.x0), 0.425f, 0.02f)
      << "the bar shows Best 42.50%";
  SqliteStore store(dir / SqliteStore::defaultFileName);
  EXPECT_EQ(store.getInt("_coins"), 5) << "20 of the 25 coins bought the second level";
  EXPECT_EQ(store.getString("_lvlUnlock"), "#0$,#1$");
  std::filesystem::remove_all(dir);
}

// A card names its environment first and its place among the fields beside it, never a level
// number that the match's top bar would contradict; the animal's name follows the arrows.
TEST(StartMenuScreen, CardsNameTheirEnvironmentAndTheAnimalsNameFollowsTheArrows) {
  MenuMatch m;
  m.seconds(0.1f);
  const auto& envs = test::shippedContent().environments;
  for (int i = 0; i < static_cast<int>(envs.size()); ++i) {
    SCOPED_TRACE(envs[i].name);
    EXPECT_EQ(m.card(i)->find("Name")->getComponent<Text>()->text(), envs[i].name);
    EXPECT_EQ(m.card(i)->find("Number")->getComponent<Text>()->text(),
              std::to_string(i + 1) + " / " + std::to_string(envs.size()));
  }
  Text* name = m.scene->find("AnimalName")->getComponent<Text>();
  EXPECT_EQ(name->text(), animalName(m.menu->selectedAnimal));
  for (int step = 0; step < 2; ++step) {
    m.menu->OnNextButtonClick();
    m.seconds(m.dt * 2);
    EXPECT_EQ(name->text(), animalName(m.menu->selectedAnimal));
  }
  EXPECT_EQ(name->text(), animalName(2));
}
