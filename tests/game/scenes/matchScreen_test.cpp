#include "game/scenes/matchScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "analytics/analytics.h"
#include "animals/AiScript.h"
#include "animals/player.h"
#include "game/scenes/matchScene.h"
#include "game/scenes/startMenuScreen.h"
#include "match/gameManager.h"
#include "menu/BuildNavMeshDynamically.h"
#include "menu/StartMenu.h"
#include "platform/core/format.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/services/recordingAnalytics.h"
#include "platform/services/resources.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "support/freshState.h"
#include "support/playScreenshot.h"
#include "support/shippedContent.h"
#include "support/shippedMatch.h"
#include "support/tempDir.h"

using namespace platform;
using namespace grazers;

namespace {

// The shipped content with a short match in every environment, so a test reaches the end.
Content shortMatches(float seconds) {
  Content c = test::shippedContent();
  for (Environment& e : c.environments) e.levelTime = seconds;
  return c;
}

bool shown(GameObject* go) { return go && go->activeInHierarchy(); }

const std::string& textOf(GameObject* go) { return go->getComponent<Text>()->text(); }

}  // namespace

// Every element the match controller and the leaders look up is there, with the component
// they use, and nothing of the match shows before the start menu shows the interface.
TEST(MatchScreen, TheSceneHoldsEveryElementTheMatchLooksUp) {
  test::ShippedMatch m;
  gameManager* gm = m.gm();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(m.gamePlay(), nullptr);
  EXPECT_FALSE(m.gamePlay()->activeSelf()) << "the start menu shows it on play";
  EXPECT_TRUE(gm->levelLabel && gm->timeText && gm->timerProgress && gm->poopText);
  EXPECT_TRUE(gm->diamondTarget && gm->crown);
  EXPECT_TRUE(gm->bodySlam && gm->addCrowdEffect) << "the shared effects";
  ASSERT_TRUE(gm->tutorialPanel && gm->joysticCanvas && gm->levelCompletePanel && gm->gameOverPanel);
  for (GameObject* hidden : {gm->tutorialPanel.get(), gm->joysticCanvas.get(), gm->levelCompletePanel.get(),
                             gm->gameOverPanel.get()})
    EXPECT_FALSE(hidden->activeSelf()) << hidden->name;
  EXPECT_NE(gm->joysticCanvas->getComponent<OnScreenJoystick>(), nullptr);
  EXPECT_NE(gm->tutorialPanel->transform()->find("infinityTut"), nullptr);
  for (auto [panel, button] :
       {std::pair{gm->levelCompletePanel.get(), "nextBtn"}, std::pair{gm->gameOverPanel.get(), "retryBtn"}}) {
    Transform* b = panel->transform()->find(button);
    ASSERT_NE(b, nullptr) << button;
    EXPECT_NE(b->gameObject()->getComponent<Button>(), nullptr) << button;
    EXPECT_FALSE(b->gameObject()->activeSelf()) << "the end routine reveals " << button;
  }

  ASSERT_TRUE(gm->scoreBoardUI);
  ASSERT_EQ(gm->scoreBoardUI->childCount(), 4);
  std::vector<std::string> rows;
  for (Transform* row : gm->scoreBoardUI->children()) {
    rows.push_back(row->gameObject()->name);
    EXPECT_NE(row->gameObject()->getComponent<RectTransform>(), nullptr);
    for (const char* part : {"Percentage-Text", "Count-Text"}) {
      Transform* t = row->find(part);
      ASSERT_NE(t, nullptr) << part;
      EXPECT_NE(t->gameObject()->getComponent<Text>(), nullptr) << part;
    }
    EXPECT_NE(row->find("MyAnimalIcon"), nullptr);
    ASSERT_NE(row->find("Death-Image"), nullptr);
    EXPECT_FALSE(row->find("Death-Image")->gameObject()->activeSelf());
  }
  std::vector<std::string> crowds = {"Player"};
  for (const RivalStart& r : m.content.environments[0].rivals) crowds.push_back(r.name);
  std::sort(rows.begin(), rows.end());
  std::sort(crowds.begin(), crowds.end());
  EXPECT_EQ(rows, crowds);

  // The bars above the animals, which the leaders fill towards their next follower.
  for (GameObject* level : {gm->levels[0].get(), gm->levels[3].get()}) {
    Transform* lt = level->transform();
    Transform* user = lt->find("Player");
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->gameObject()->getComponent<player>()->grassParticle) << "the grass spray";
    EXPECT_EQ(user->gameObject()->getComponent<player>()->playerLevelProgress.get(),
              user->find("HelthBarCanvas/Progressbar/progress")->gameObject()->getComponent<UIImage>());
    for (Transform* rival : lt->find("enemies")->children()) {
      Transform* bar = rival->find("HelthBarCanvas/Progressbar/progress");
      ASSERT_NE(bar, nullptr) << rival->gameObject()->name;
      EXPECT_NE(bar->gameObject()->getComponent<UIImage>(), nullptr);
    }
  }
}

// Each level names the rows after its own rivals when it is loaded, so the leaders find their
// rows (icons, knock-out marks) and the board ranks them, whichever level is played.
TEST(MatchScreen, TheRowsFollowTheLoadedLevelsRivals) {
  Content c = test::shippedContent();
  const char* own[] = {"Ada", "Bea", "Cy"};
  for (int i = 0; i < 3; ++i) c.environments[2].rivals[i].name = own[i];
  for (int env : {2, 0}) {
    SCOPED_TRACE(env);
    test::ShippedMatch m(c);
    m.play(env);
    gameManager* gm = m.gm();
    ASSERT_EQ(gm->scoreBoard.size(), 4);
    for (const auto& [id, count] : gm->scoreBoard) {
      Transform* row = gm->scoreBoardUI->find(id);
      ASSERT_NE(row, nullptr) << id;
      EXPECT_EQ(row->find("MyAnimalIcon")->childCount(), 1) << id << "'s animal in its row";
      const std::string& shownText = textOf(row->find("Percentage-Text")->gameObject());
      EXPECT_NE(shownText.find("  <b>"), std::string::npos) << shownText;
      EXPECT_NE(shownText.rfind("%</b>"), std::string::npos) << shownText;
    }
    if (env == 2) {
      EXPECT_TRUE(gm->scoreBoard.contains("Ada"));
    }
  }
}

// The board's intro: from the level's load, through the refresh that fills the rivals' rows in
// as their crowds come out, until that refresh's slide would be over, no two rows overlap; also
// when that refresh finds the rows in another order than they were built in (a rival ahead).
TEST(MatchScreen, TheRowsKeepApartWhileTheBoardFillsIn) {
  struct Case {
    int env;
    bool rivalAhead;
  } const cases[] = {{1, false}, {2, false}, {3, false}, {1, true}};
  for (const auto [env, rivalAhead] : cases) {
    SCOPED_TRACE(std::to_string(env) + (rivalAhead ? ", a rival ahead" : ""));
    test::ShippedMatch m;
    m.frames(2);
    m.load(env);
    gameManager* gm = m.gm();
    Transform* board = gm->scoreBoardUI.get();
    auto named = [&] {
      for (Transform* row : board->children())
        if (textOf(row->find("Percentage-Text")->gameObject()).rfind("\u2026", 0) == 0) return false;
      return true;
    };
    int after = -1;  // frames since the rows were named
    for (int frame = 0; frame < 60 * 4 && after < 40; ++frame) {
      m.frames(1);
      if (rivalAhead && gm->scoreBoard.size() == 4 &&
          *gm->scoreBoard.find(gm->scoreBoard.entries()[1].first) < 50)
        *gm->scoreBoard.find(gm->scoreBoard.entries()[1].first) += 50;
      if (after >= 0 || named()) ++after;
      std::vector<std::pair<float, std::string>> tops;
      for (Transform* row : board->children())
        tops.emplace_back(row->gameObject()->getComponent<RectTransform>()->anchoredPosition().y,
                          row->gameObject()->name);
      std::sort(tops.begin(), tops.end());
      const float height = board->getChild(0)->gameObject()->getComponent<RectTransform>()->size().y;
      for (std::size_t k = 1; k < tops.size(); ++k)
        ASSERT_GE(tops[k].first - tops[k - 1].first, height)
            << tops[k].second << " over " << tops[k - 1].second << " at frame " << frame;
    }
    EXPECT_EQ(after, 40) << "the rows were named";
  }
}

// Whatever the window's shape, the top bar's pieces keep apart, and so does the level's banner
// from them while it shows.
TEST(MatchScreen, TheTopBarAndTheBannerKeepApartOnEveryShape) {
  struct Box {
    float x0, y0, x1, y1;
  };
  auto boxOf = [](GameObject* go) {
    auto c = go->getComponent<RectTransform>()->worldCorners();
    Vector3 a = Camera::main()->worldToScreenPoint(c[0]), b = Camera::main()->worldToScreenPoint(c[2]);
    return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  };
  auto overlap = [](Box a, Box b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
  for (auto [w, h] : {std::pair{540, 960}, {960, 540}, {1280, 540}, {320, 1000}, {2000, 500}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    test::ShippedMatch m;
    Screen::setSize(w, h);
    m.play(1);
    // The start menu's play shows the banner, which the test's load leaves out.
    Transform* info = m.scene->find(kMenuCanvasName)->transform()->find("InfoPanel");
    ASSERT_NE(info, nullptr);
    GameObject* banner = info->gameObject();
    m.gm()->currentEnvironment(1);  // as the menu's selected card leaves it
    banner->setActive(true);
    m.frames(2);
    // It names the field as its card does, not a level number beside the top bar's own count.
    EXPECT_EQ(banner->transform()->find("Text")->getComponent<Text>()->text(), "Island  \u00b7  2 / 4");
    // The level label by the extent of its text, which is narrower than its element.
    Text* level = m.gm()->levelLabel.get();
    Box label = boxOf(level->gameObject());
    label.x1 = label.x0 + (label.x1 - label.x0) * level->preferredSize().x /
                              level->getComponent<RectTransform>()->size().x;
    const std::pair<const char*, Box> parts[] = {
        {"level", label},
        {"timer", boxOf(m.ui("TopBar/Timer"))},
        {"pause", boxOf(m.ui("TopBar/PauseButton"))},
        {"coins", boxOf(m.ui("TopBar/Coins"))},
        {"banner", boxOf(banner)},
    };
    for (std::size_t i = 0; i < std::size(parts); ++i) {
      EXPECT_GE(parts[i].second.x0, -0.5f) << parts[i].first << " on the screen";
      EXPECT_LE(parts[i].second.x1, w + 0.5f) << parts[i].first << " on the screen";
      for (std::size_t j = i + 1; j < std::size(parts); ++j)
        EXPECT_FALSE(overlap(parts[i].second, parts[j].second))
            << parts[i].first << " and " << parts[j].first;
    }
    Screen::reset();
  }
}

// A match from the interface's side: the tutorial until the first tap, the timer counting,
// the rows ranked by share, then the end panel of the result with its button, whose press
// reloads the scene for the next match.
TEST(MatchScreen, AMatchRunsFromTheTutorialToTheNextMatch) {
  struct Case {
    bool userLeads;
    const char* panel;
    const char* button;
  } const cases[] = {{true, "levelCompletePanel", "nextBtn"}, {false, "gameOverPanel", "retryBtn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    test::ShippedMatch m(shortMatches(4));
    m.store.setInt("_coins", 7);
    const int coinsBefore = 7;
    m.play(0);
    gameManager* gm = m.gm();
    EXPECT_TRUE(shown(m.ui("tutorialPanel")));
    EXPECT_TRUE(shown(m.ui("joysticCanvas")));
    EXPECT_EQ(textOf(m.ui("TopBar/LevelLabel")), "LEVEL 1");
    EXPECT_EQ(textOf(m.ui("TopBar/Timer/timeText")), "00:04");
    m.seconds(0.5f);
    EXPECT_EQ(textOf(m.ui("TopBar/Timer/timeText")), "00:04") << "the time waits for the tap";

    m.tap();
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_FALSE(shown(m.ui("tutorialPanel")));
    // One crowd far ahead, the user's or a rival's, decides the result and the ranking.
    const std::string leader = c.userLeads ? "Player" : gm->scoreBoard.entries()[2].first;
    *gm->scoreBoard.find(leader) += 500;
    gm->addCoins(3);  // three diamonds picked up
    m.seconds(1.6f);
    EXPECT_EQ(textOf(m.ui("TopBar/Timer/timeText")), "00:03");
    EXPECT_LT(gm->timerProgress->fillAmount(), 0.75f);
    // The leader's row has moved to the top slot, the others below it.
    Transform* board = gm->scoreBoardUI.get();
    float top = board->find(leader)->gameObject()->getComponent<RectTransform>()->anchoredPosition().y;
    for (Transform* row : board->children()) {
      if (row->gameObject()->name != leader) {
        EXPECT_LT(row->gameObject()->getComponent<RectTransform>()->anchoredPosition().y, top - 50);
      }
    }
    const std::string& ownRow = textOf(board->find("Player/Percentage-Text")->gameObject());
    EXPECT_EQ(ownRow.rfind("You  <b>", 0), 0u) << ownRow;

    // Time-out, the followers' flight to the coin counter, then the panel.
    for (int i = 0; i < 60 * 10 && !shown(m.ui(c.panel)); ++i) m.frames(1);
    GameObject* panel = m.ui(c.panel);
    ASSERT_TRUE(shown(panel));
    EXPECT_FALSE(shown(m.ui("joysticCanvas")));
    Color bar = gm->timerProgress->color();
    EXPECT_GT(bar.r, bar.b) << "the time bar turned warm at the end";
    EXPECT_FALSE(shown(m.ui(c.userLeads ? "gameOverPanel" : "levelCompletePanel")));
    const std::string& summary = textOf(panel->transform()->find("Card/Detail")->gameObject());
    EXPECT_EQ(summary.rfind("1st place", 0) == 0, c.userLeads) << summary;
    EXPECT_NE(summary.find(" place with <b>"), std::string::npos) << summary;
    // On a loss the first line names the winner, the leader planted above, and its share.
    const std::string winner =
        gm->displayName(leader) + " wins with " + Format::fixed(gm->getPercentageOfGrass(leader), 1) + "%\n";
    EXPECT_EQ(summary.rfind(winner, 0) == 0, !c.userLeads) << summary;
    // The coins line: what the match added to the stored total, landed followers included.
    const int earned = m.store.getInt("_coins") - coinsBefore;
    EXPECT_GE(earned, 3) << "the diamonds planted below";
    EXPECT_EQ(textOf(panel->transform()->find("Card/Coins")->gameObject()),
              "+" + std::to_string(earned) + (earned == 1 ? " coin" : " coins"));
    GameObject* button = panel->transform()->find(c.button)->gameObject();
    ASSERT_TRUE(shown(button));

    // A finger on the button, as the window's touch would press it.
    Vector2 at = m.centreOf(button);
    Ref<GameObject> before = panel;
    m.input().pointerDown(at);
    m.frames(1);
    m.input().pointerUp(at);
    m.frames(2);
    EXPECT_FALSE(before) << "the scene was built afresh";
    ASSERT_NE(m.gamePlay(), nullptr);
    EXPECT_FALSE(m.gamePlay()->activeSelf());
    EXPECT_EQ(m.store.getInt("level"), c.userLeads ? 2 : 0);
  }
}

// A knock-out of the user's animal ends the match at once: the game-over panel says so, and
// the time keeps counting down behind it.
TEST(MatchScreen, AKnockOutShowsTheGameOverPanelWithTimeLeft) {
  test::ShippedMatch m;
  m.play(0);
  m.tap();
  m.seconds(0.5f);
  gameManager* gm = m.gm();
  ASSERT_EQ(m.gm()->getMyMinionCount("Player"), 0);
  gm->player->gameObject()->getComponent<player>()->takeDamage(gm->Ai_players->getChild(0));
  m.seconds(1.5f);
  GameObject* panel = m.ui("gameOverPanel");
  ASSERT_TRUE(shown(panel));
  EXPECT_TRUE(shown(m.ui("gameOverPanel/retryBtn")));
  const std::string& summary = textOf(panel->transform()->find("Card/Detail")->gameObject());
  EXPECT_NE(summary.find(" wins with "), std::string::npos) << "the leader takes the match: " << summary;
  EXPECT_NE(summary.find("\nKnocked out with "), std::string::npos) << summary;
  const std::string before = textOf(m.ui("TopBar/Timer/timeText"));
  m.seconds(2);
  EXPECT_NE(textOf(m.ui("TopBar/Timer/timeText")), before) << "the time counts on behind the panel";
}

// The camera looks at the field from the side the stick's up points to, so the user's animal
// walks across the screen the way the stick is pushed.
TEST(MatchScreen, TheStickSteersTheAnimalTheWayItPointsOnTheScreen) {
  test::ShippedMatch m;
  m.play(0);
  m.tap();
  const Vector2 centre{270, 300};
  const Vector2 pushes[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0.7071f, 0.7071f}};
  for (Vector2 push : pushes) {
    SCOPED_TRACE(testing::Message() << "stick " << push.x << ", " << push.y);
    Vector3 from = m.gm()->player->position();
    m.input().pointerDown(centre);
    m.frames(1);
    m.input().pointerMove(centre + push * 80);
    m.seconds(0.5f);
    Vector3 to = m.gm()->player->position();
    m.input().pointerUp(centre + push * 80);
    m.frames(2);
    ASSERT_GT(Vector3::distance(from, to), 1) << "the animal walked";
    Camera* cam = Camera::main();
    Vector3 a = cam->worldToScreenPoint(from), b = cam->worldToScreenPoint(to);
    Vector2 moved = Vector2{b.x - a.x, b.y - a.y}.normalized();
    EXPECT_GT(Vector2::dot(moved, push), 0.94f) << "moved " << moved.x << ", " << moved.y;
  }
}

// The coin counter bounces when a coin arrives, not when the match shows the stored total.
TEST(MatchScreen, TheCoinCounterBouncesWhenACoinArrives) {
  test::ShippedMatch m;
  m.store.setInt("_coins", 15);  // short of the next level's price
  m.play(0);
  Transform* counter = m.ui("TopBar/Coins")->transform();
  auto biggest = [&](int frames) {
    float most = 0;
    for (int i = 0; i < frames; ++i) {
      m.frames(1);
      most = std::max(most, counter->localScale().x);
    }
    return most;
  };
  EXPECT_EQ(textOf(m.ui("TopBar/Coins/poopText")), "15");
  EXPECT_FLOAT_EQ(biggest(20), 1) << "the stored total at the start";
  m.gm()->COINS(16);
  m.gm()->showCoins();
  EXPECT_GT(biggest(10), 1.1f) << "a coin arrived";
  m.frames(20);
  EXPECT_FLOAT_EQ(counter->localScale().x, 1);
}

// The rectangle of a UI element on the screen, in pixels from the bottom-left.
struct PixelRect {
  int x0, y0, x1, y1;
};
PixelRect rectOn(GameObject* go) {
  auto c = go->getComponent<RectTransform>()->worldCorners();
  Vector3 a = Camera::main()->worldToScreenPoint(c[0]), b = Camera::main()->worldToScreenPoint(c[2]);
  return {static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
          static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y))};
}
template <class Pred>
int countIn(const Image& img, PixelRect r, Pred p) {
  int n = 0;
  for (int y = std::max(r.y0, 0); y < std::min(r.y1, img.height); ++y)
    for (int x = std::max(r.x0, 0); x < std::min(r.x1, img.width); ++x) n += p(img.at(x, y)) ? 1 : 0;
  return n;
}
// Relative luminance of an sRGB pixel, as contrast ratios take it.
float luminance(Color32 c) {
  auto lin = [](std::uint8_t v) {
    float s = static_cast<float>(v) / 255;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
bool ink(Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; }
// The soil that cut grass lays bare: brown, warmer than any grass.
bool soil(Color32 c) { return c.r > c.g + 15 && c.g > c.b && c.r > 70 && c.r < 200; }

// A test's screenshots go when it passed; kept for a look when it failed, or when
// GRAZERS_KEEP_SCREENSHOTS is set.
void putAway(const std::filesystem::path& dir, bool failed) {
  if (failed || std::getenv("GRAZERS_KEEP_SCREENSHOTS"))
    std::printf("screenshots in %s\n", dir.c_str());
  else
    std::filesystem::remove_all(dir);
}

Image screenshot(test::ShippedMatch& m, const std::filesystem::path& file) {
  m.scene->system<Renderer>().requestScreenshot(file.string());
  m.frames(1);
  std::string err;
  Image shot = readImageFile(file.string(), &err);
  EXPECT_FALSE(shot.empty()) << err;
  return shot;
}

// Mid-match under a real window: the four rows with their names, shares and outline colours,
// the timer, and the trail the user's animal cut into the grass around it.
TEST(MatchScreen, ScreenshotMidMatchShowsTheBoardTheTimerAndTheTrail) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("matchscreen");
  test::ShippedMatch m(test::shippedContent(), true);
  ASSERT_TRUE(m.window);
  m.play(0);
  m.frames(30);
  auto around = [&] {
    Vector3 p = Camera::main()->worldToScreenPoint(m.gm()->player->position());
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    return PixelRect{x - 110, y - 110, x + 110, y + 110};
  };
  Image ready = screenshot(m, dir / "ready.png");
  const int bareAtStart = countIn(ready, around(), soil);
  // The tutorial's hint: white text on its dark strip, not on the striped grass.
  {
    PixelRect hint = rectOn(m.ui("tutorialPanel/HintBack"));
    const int area = (hint.x1 - hint.x0) * (hint.y1 - hint.y0);
    EXPECT_GT(countIn(ready, rectOn(m.ui("tutorialPanel/HintBack/Hint")), ink), 300) << "the hint's letters";
    EXPECT_GT(countIn(ready, hint, [](Color32 p) { return p.r < 60 && p.g < 60 && p.b < 80; }), area / 2)
        << "on its dark strip";
  }

  m.tap();
  // A finger held low on the screen, circling: the animal walks round in a loop.
  m.input().pointerDown({270, 250});
  for (int i = 0; i < 300; ++i) {
    float a = static_cast<float>(i) * 0.025f;
    m.input().pointerMove({270 + 70 * std::cos(a), 250 + 70 * std::sin(a)});
    m.frames(1);
  }
  Image mid = screenshot(m, dir / "mid.png");
  ASSERT_FALSE(mid.empty());
  EXPECT_GT(countIn(mid, around(), soil), bareAtStart + 800) << "a trail of bare soil around the animal";

  gameManager* gm = m.gm();
  // Each row in the colour of its crowd's registration, yellow for the user's.
  const std::vector<ScoreBoard::Entry>& crowds = gm->scoreBoard.entries();
  ASSERT_EQ(crowds.size(), 4u);
  using Test = bool (*)(Color32);
  const Test outline[4] = {[](Color32 c) { return c.r > 200 && c.g > 180 && c.b < 100; },
                           [](Color32 c) { return c.r > 200 && c.g < 110 && c.b < 100; },
                           [](Color32 c) { return c.g > 200 && c.g > c.r + 70 && c.b < 190; },
                           [](Color32 c) { return c.b > 220 && c.b > c.g + 70 && c.r < 130; }};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(crowds[k].first);
    GameObject* label = gm->scoreBoardUI->find(crowds[k].first + "/Percentage-Text")->gameObject();
    PixelRect r = rectOn(label);
    EXPECT_GT(countIn(mid, r, ink), 60) << "the name and share are drawn";
    EXPECT_GT(countIn(mid, r, outline[k]), 40) << "in the crowd's outline colour";
    // The name's colour against the row's own (the median of the row: mostly its back).
    std::vector<float> back;
    float text = 0;
    int textPixels = 0;
    PixelRect whole = rectOn(gm->scoreBoardUI->find(crowds[k].first)->gameObject());
    for (int y = whole.y0 + 4; y < whole.y1 - 4; ++y)
      for (int x = whole.x0 + 4; x < whole.x1 - 4; ++x) back.push_back(luminance(mid.at(x, y)));
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x)
        if (outline[k](mid.at(x, y))) {
          text += luminance(mid.at(x, y));
          ++textPixels;
        }
    ASSERT_GT(textPixels, 0);
    std::nth_element(back.begin(), back.begin() + back.size() / 2, back.end());
    const float contrast = (text / textPixels + 0.05f) / (back[back.size() / 2] + 0.05f);
    std::printf("%s: name %.2f:1 on its row\n", crowds[k].first.c_str(), contrast);
    EXPECT_GE(contrast, 4.5f) << "the name reads on its row";
  }
  EXPECT_GT(countIn(mid, rectOn(m.ui("TopBar/Timer/timeText")), ink), 150) << "the time left";
  EXPECT_GT(countIn(mid, rectOn(m.ui("TopBar/LevelLabel")), ink), 100) << "the level";
  putAway(dir, HasFailure());
}

// The end of a short match under a real window: the panel of the result over the dimmed field,
// with its title, the user's place and the button of the next match in its own colour.
TEST(MatchScreen, ScreenshotOfTheEndPanelShowsTheResultAndItsButton) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("endpanel");
  struct Case {
    bool userLeads;
    const char* panel;
    const char* button;
    bool (*buttonColour)(Color32);
    bool (*badgeColour)(Color32);
  } const cases[] = {
      {true, "levelCompletePanel", "nextBtn", [](Color32 c) { return c.g > c.r + 60 && c.g > c.b + 60; },
       [](Color32 c) { return c.r > 200 && c.g > 150 && c.b < 90; }},
      {false, "gameOverPanel", "retryBtn",
       [](Color32 c) { return c.r > 200 && c.g > 90 && c.g < 170 && c.b < 80; },
       [](Color32 c) { return c.r > 200 && c.g < 120 && c.b < 120; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    test::ShippedMatch m(shortMatches(3), true);
    ASSERT_TRUE(m.window);
    m.play(0);
    m.tap();
    gameManager* gm = m.gm();
    *gm->scoreBoard.find(c.userLeads ? "Player" : gm->scoreBoard.entries()[1].first) += 300;
    for (int i = 0; i < 60 * 12 && !shown(m.ui(std::string(c.panel) + "/" + c.button)); ++i) m.frames(1);
    ASSERT_TRUE(shown(m.ui(std::string(c.panel) + "/" + c.button)));
    m.seconds(0.5f);
    Image shot = screenshot(m, dir / (std::string(c.panel) + ".png"));
    ASSERT_FALSE(shot.empty());

    auto area = [](PixelRect r) { return (r.x1 - r.x0) * (r.y1 - r.y0); };
    PixelRect button = rectOn(m.ui(std::string(c.panel) + "/" + c.button));
    EXPECT_GT(countIn(shot, button, c.buttonColour), area(button) / 2) << "the button in its colour";
    EXPECT_GT(countIn(shot, button, ink), 300) << "with its label";
    PixelRect title = rectOn(m.ui(std::string(c.panel) + "/Card/Title"));
    EXPECT_GT(countIn(shot, title, ink), 500) << "the title";
    EXPECT_GT(countIn(shot, rectOn(m.ui(std::string(c.panel) + "/Card/Badge")), c.badgeColour), 300);
    PixelRect detail = rectOn(m.ui(std::string(c.panel) + "/Card/Detail"));
    EXPECT_GT(countIn(shot, detail, [](Color32 p) { return p.r > 170 && p.g > 170 && p.b > 200; }), 200)
        << "the user's place";
    PixelRect coins = rectOn(m.ui(std::string(c.panel) + "/Card/Coins"));
    EXPECT_GT(countIn(shot, coins, [](Color32 p) { return p.r > 200 && p.g > 150 && p.b < 110; }), 150)
        << "the coins the match earned, in gold";
    // The card's plain part, between the title and the button, is its own dark colour.
    PixelRect card = rectOn(m.ui(std::string(c.panel) + "/Card"));
    // Left of the coins line, below the place: the user's place may span the card.
    PixelRect plain{card.x0 + 40, button.y1 + 8, card.x0 + 100, coins.y1};
    EXPECT_GT(countIn(shot, plain, [](Color32 p) { return p.r < 60 && p.g < 60 && p.b < 80; }),
              area(plain) * 9 / 10);
  }
  putAway(dir, HasFailure());
}

namespace {

// Where the program's buttons show on its 540 x 960 screen: the same scene, built headless.
struct ProgramLayout {
  Vector2 play, next, retry;
};
ProgramLayout programLayout() {
  test::ShippedMatch m;
  m.frames(2);
  ProgramLayout out;
  out.play = m.centreOf(m.scene->findObjectOfType<StartMenu>()->playButton.get());
  // The end panels' buttons, shown for a moment to lay them out.
  for (auto [panel, at] : {std::pair{"levelCompletePanel/nextBtn", &out.next},
                           std::pair{"gameOverPanel/retryBtn", &out.retry}}) {
    m.gamePlay()->setActive(true);
    GameObject* button = m.ui(panel);
    button->transform()->parent()->gameObject()->setActive(true);
    button->setActive(true);
    m.scene->system<UiSystem>().layoutNow();
    // Beside the label, not on it: the middle of "RETRY" is the stem of its T.
    auto c = button->getComponent<RectTransform>()->worldCorners();
    Vector3 a = Camera::main()->worldToScreenPoint(c[0]), b = Camera::main()->worldToScreenPoint(c[2]);
    *at = {a.x + (b.x - a.x) * 0.12f, (a.y + b.y) / 2};
  }
  return out;
}

// A copy of the shipped assets whose matches last `seconds`.
std::filesystem::path shortAssets(const std::filesystem::path& dir, int seconds) {
  namespace fs = std::filesystem;
  fs::path assets = dir / "assets";
  fs::copy(fs::path(GRAZERS_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  for (const auto& entry : fs::directory_iterator(assets / "Environments")) {
    if (entry.path().filename() == "list.json") continue;
    std::string err;
    auto text = Resources::readFile(entry.path());
    nlohmann::json env = nlohmann::json::parse(*text);
    env["levelTime"] = seconds;
    std::ofstream(entry.path()) << env.dump(2);
  }
  return assets;
}

std::string writeScript(const std::filesystem::path& dir, const std::string& lines) {
  std::string file = (dir / "input.txt").string();
  std::ofstream(file) << lines;
  return file;
}

// Presses play, taps to start, then holds a finger low on the screen and circles it.
std::string playAndCircle(const ProgramLayout& l, float from, float until) {
  std::ostringstream s;
  s << "0.5 tap " << l.play.x << " " << l.play.y << "\n";
  s << from << " tap 50% 30%\n" << from + 0.3f << " down 270 250\n";
  int k = 0;
  for (float t = from + 0.4f; t < until; t += 0.25f, ++k) {
    float a = static_cast<float>(k) * 0.4f;
    s << t << " move " << 270 + 70 * std::cos(a) << " " << 250 + 70 * std::sin(a) << " 0.25\n";
  }
  return s.str();
}

}  // namespace

// The program under a window, played by its autopilot through the same input a finger gives
// (play, the tap, the joystick): mid-match the rows, the timer and the trail show, as the
// player sees them.
TEST(MatchScreen, TheProgramShowsTheMatchAfterPlay) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("programmatch");
  std::string err;
  Image shot = test::playScreenshot("--dt 0.0166667 --seed 7 --autoplay", "7", dir, &err);
  ASSERT_FALSE(shot.empty()) << err;
  ASSERT_EQ(shot.width, 540);
  ASSERT_EQ(shot.height, 960);

  test::ShippedMatch m;
  m.play(0);
  EXPECT_GT(countIn(shot, rectOn(m.ui("TopBar/Timer/timeText")), ink), 150) << "the time left";
  for (Transform* row : m.gm()->scoreBoardUI->children()) {
    SCOPED_TRACE(row->gameObject()->name);
    PixelRect r = rectOn(row->gameObject());
    // The rows have moved between slots, but the board's four slots are full.
    EXPECT_GT(countIn(shot, r, ink), 100) << "a row's name and share";
  }
  EXPECT_GT(countIn(shot, PixelRect{160, 370, 380, 590}, soil), 800) << "the trail around the animal";
  putAway(dir, HasFailure());
}

// A short match in the program: its end panel with its button, and the press on that button
// brings the start menu back for the next match.
TEST(MatchScreen, TheProgramEndsAShortMatchWithAPanelWhoseButtonGoesOn) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("programend");
  std::filesystem::path assets = shortAssets(dir, 4);
  ProgramLayout layout = programLayout();
  const std::string moves = playAndCircle(layout, 2, 6.5f) + "6.6 up\n";
  std::string err;
  std::filesystem::create_directories(dir / "end");
  Image end = test::playScreenshot(
      "--dt 0.0166667 --seed 7 --assets " + assets.string() + " --input " + writeScript(dir / "end", moves),
      "10", dir / "end", &err);
  ASSERT_FALSE(end.empty()) << err;
  // The layout's points lie left of the labels, on the buttons' own colour.
  auto colourAt = [&](Vector2 p) { return end.at(static_cast<int>(p.x), static_cast<int>(p.y)); };
  Color32 next = colourAt(layout.next), retry = colourAt(layout.retry);
  const bool won = next.g > next.r + 60, lost = retry.r > 200 && retry.g > 90 && retry.g < 170;
  EXPECT_TRUE(won || lost) << "a green NEXT or an orange RETRY where the buttons sit";

  // The same run, with the button pressed.
  std::filesystem::create_directories(dir / "next");
  Vector2 button = won ? layout.next : layout.retry;
  std::ostringstream press;
  press << moves << "10.5 tap " << button.x << " " << button.y << "\n";
  Image menu = test::playScreenshot("--dt 0.0166667 --seed 7 --assets " + assets.string() + " --input " +
                                        writeScript(dir / "next", press.str()),
                                    "11.5", dir / "next", &err);
  ASSERT_FALSE(menu.empty()) << err;
  Color32 play = menu.at(static_cast<int>(layout.play.x), static_cast<int>(layout.play.y));
  Color32 before = end.at(static_cast<int>(layout.play.x), static_cast<int>(layout.play.y));
  EXPECT_FALSE(play == before) << "the screen changed where the play button sits";
  EXPECT_TRUE(play.g > play.r + 40 && play.g > play.b + 40) << "the start menu's green play button is back";
  putAway(dir, HasFailure());
}
