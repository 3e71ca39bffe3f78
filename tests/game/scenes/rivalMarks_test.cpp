#include "game/scenes/rivalMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/player.h"
#include "game/looks/crowdColours.h"
#include "match/gameManager.h"
#include "platform/render/render.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "support/shippedContent.h"
#include "support/shippedMatch.h"
#include "support/tempDir.h"

using namespace platform;
using namespace grazers;

namespace {

struct Box {
  int x0, y0, x1, y1;
};
Box boxOn(GameObject* go) {
  auto c = go->getComponent<RectTransform>()->worldCorners();
  Vector3 a = Camera::main()->worldToScreenPoint(c[0]), b = Camera::main()->worldToScreenPoint(c[2]);
  return {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)};
}
int near(const Image& img, Box r, Color want) {
  Color32 w = Color32::from(want);
  int n = 0;
  for (int y = std::max(r.y0, 0); y < std::min(r.y1, img.height); ++y)
    for (int x = std::max(r.x0, 0); x < std::min(r.x1, img.width); ++x) {
      Color32 c = img.at(x, y);
      n += std::abs(c.r - w.r) < 30 && std::abs(c.g - w.g) < 30 && std::abs(c.b - w.b) < 30;
    }
  return n;
}
bool overlap(Box a, Box b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
bool inside(Box a, Box in) { return a.x0 >= in.x0 && a.x1 <= in.x1 && a.y0 >= in.y0 && a.y1 <= in.y1; }
// Relative luminance of an sRGB pixel, as contrast ratios take it.
float luminance(Color32 c) {
  auto lin = [](std::uint8_t v) {
    float s = static_cast<float>(v) / 255;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
// The point of the ground (grass height) that shows at a screen point.
Vector3 groundAt(Vector2 screen) {
  CameraRay ray = Camera::main()->screenPointToRay({screen.x, screen.y, 0});
  return ray.getPoint((1 - ray.origin.y) / ray.direction.y);
}
std::string crowdOf(Transform* leader) { return leader->gameObject()->getComponent<AiScript>()->playerName; }

}  // namespace

// The pointers' places, away from the window: on the edge of the play area towards their
// leaders, clear of the interface's rectangles and of each other however the leaders bunch up.
TEST(RivalMarks, PointersSpreadAlongTheEdgeClearOfTheInterfaceAndEachOther) {
  const Rect area{0, 0, 540, 900};
  const Rect board{12, 700, 270, 190};
  const float size = 60, gap = 6;
  struct Case {
    const char* what;
    std::vector<Vector2> towards;
  };
  const Case cases[] = {
      {"two off the left edge at one height", {{-200, 450}, {-200, 452}}},
      {"three at one spot", {{270, -900}, {270, -900}, {270, -900}}},
      {"up and left, where the board is", {{-100, 1200}, {-120, 1180}}},
      {"into a corner", {{900, 2000}, {880, 1990}, {910, 2010}}},
      {"one on the middle itself", {{270, 450}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Vector2> at = spreadPointers(area, {board}, c.towards, size, gap);
    ASSERT_EQ(at.size(), c.towards.size());
    std::vector<Rect> boxes;
    for (Vector2 p : at) {
      const Rect r{p.x - size / 2, p.y - size / 2, size, size};
      EXPECT_GE(r.xMin(), area.xMin() + gap - 0.01f);
      EXPECT_LE(r.xMax(), area.xMax() - gap + 0.01f);
      EXPECT_GE(r.yMin(), area.yMin() + gap - 0.01f);
      EXPECT_LE(r.yMax(), area.yMax() - gap + 0.01f);
      EXPECT_TRUE(intersection(r, board).empty()) << "at " << p.x << ", " << p.y;
      for (const Rect& o : boxes) EXPECT_TRUE(intersection(r, o).empty()) << "at " << p.x << ", " << p.y;
      boxes.push_back(r);
      // On the edge: touching one of the inset sides.
      const float in = size / 2 + gap;
      EXPECT_TRUE(std::abs(p.x - in) < 0.5f || std::abs(p.x - (540 - in)) < 0.5f ||
                  std::abs(p.y - in) < 0.5f || std::abs(p.y - (900 - in)) < 0.5f)
          << "at " << p.x << ", " << p.y;
    }
  }
  // Unhindered, a pointer lies where the line to its leader leaves the area.
  const std::vector<Vector2> lone = spreadPointers(area, {board}, {{1000, 450}}, size, gap);
  EXPECT_NEAR(lone[0].x, 540 - size / 2 - gap, 0.01f);
  EXPECT_NEAR(lone[0].y, 450, 0.01f);
  // An area too small for a pointer still gives every leader a place.
  EXPECT_EQ(spreadPointers({0, 0, 40, 40}, {}, {{-10, 0}, {50, 50}}, size, gap).size(), 2u);
}

// Under a real window, leaders bunched off one edge and one hidden under the board: their
// pointers spread along the edge below the top bar, off the board and off each other, each
// tipped towards its leader.
TEST(RivalMarks, PointersOfBunchedRivalsKeepOffEachOtherAndTheInterface) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  test::ShippedMatch m(test::shippedContent(), true);
  ASSERT_TRUE(m.window);
  m.play(0);
  m.tap();
  m.frames(30);
  gameManager* gm = m.gm();
  Transform* rivals = gm->Ai_players.get();
  ASSERT_EQ(rivals->childCount(), 3);
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const Box board = boxOn(gm->scoreBoardUI->gameObject());
  const Box bar = boxOn(m.ui("TopBar"));
  // Far enough apart not to fight, near enough for their pointers to meet on the edge.
  rivals->getChild(0)->setPosition(groundAt({-w, h * 0.40f}));
  rivals->getChild(1)->setPosition(groundAt({-w, h * 0.52f}));
  rivals->getChild(2)->setPosition(groundAt({(board.x0 + board.x1) / 2.0f, (board.y0 + board.y1) / 2.0f}));
  m.frames(1);

  Transform* layer = m.ui("RivalMarks")->transform();
  const Box play{0, 0, static_cast<int>(w), bar.y0};
  std::vector<Box> seen;
  for (Transform* r : rivals->children()) {
    const std::string crowd = crowdOf(r);
    SCOPED_TRACE(crowd);
    GameObject* pointer = layer->find("Pointer " + crowd)->gameObject();
    const Vector3 at = Camera::main()->worldToScreenPoint(r->position());
    ASSERT_TRUE(pointer->activeInHierarchy())
        << "out of view, or hidden under the board: at " << at.x << ", " << at.y;
    EXPECT_FALSE(layer->find("Name " + crowd)->gameObject()->activeInHierarchy());
    const Box p = boxOn(pointer);
    EXPECT_TRUE(inside(p, play)) << p.x0 << "," << p.y0 << " " << p.x1 << "," << p.y1;
    EXPECT_FALSE(overlap(p, board));
    EXPECT_FALSE(overlap(p, boxOn(m.ui("TopBar/LevelLabel"))));
    for (const Box& o : seen) EXPECT_FALSE(overlap(p, o));
    seen.push_back(p);
    // The tip lies on the leader's side of the disc.
    const Vector3 leader = Camera::main()->worldToScreenPoint(r->position());
    const Box tip = boxOn(pointer->transform()->find("Tip/Arrow")->gameObject());
    const float cx = (p.x0 + p.x1) / 2.0f, cy = (p.y0 + p.y1) / 2.0f;
    const float tx = (tip.x0 + tip.x1) / 2.0f - cx, ty = (tip.y0 + tip.y1) / 2.0f - cy;
    EXPECT_GT(tx * (leader.x - cx) + ty * (leader.y - cy), 0) << "tipped towards the leader";
  }
}

// A name reads on its dark backing in its crowd's colour, for every rival, stays whole on the
// screen by its side's edge, and one whose place above its leader falls under the board goes
// below it.
TEST(RivalMarks, NamesReadOnTheirBackingAndKeepOffTheBoard) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("rivalnames");
  test::ShippedMatch m(test::shippedContent(), true);
  ASSERT_TRUE(m.window);
  m.play(0);
  m.tap();
  m.frames(30);
  gameManager* gm = m.gm();
  Transform* rivals = gm->Ai_players.get();
  ASSERT_EQ(rivals->childCount(), 3);
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const Box board = boxOn(gm->scoreBoardUI->gameObject());
  // One at the right edge, one in the open field, one just under the board's lower edge.
  rivals->getChild(0)->setPosition(groundAt({w - 4, h * 0.25f}));
  rivals->getChild(1)->setPosition(groundAt({w * 0.25f, h * 0.15f}));
  rivals->getChild(2)->setPosition(groundAt({(board.x0 + board.x1) / 2.0f, board.y0 - 20.0f}));
  m.frames(1);
  const std::string file = (dir / "names.png").string();
  m.scene->system<Renderer>().requestScreenshot(file);
  m.frames(1);
  std::string err;
  Image shot = readImageFile(file, &err);
  ASSERT_FALSE(shot.empty()) << err;

  Transform* layer = m.ui("RivalMarks")->transform();
  for (Transform* r : rivals->children()) {
    const std::string crowd = crowdOf(r);
    SCOPED_TRACE(crowd);
    GameObject* name = layer->find("Name " + crowd)->gameObject();
    ASSERT_TRUE(name->activeInHierarchy());
    const Box b = boxOn(name);
    EXPECT_FALSE(overlap(b, board));
    EXPECT_TRUE(inside(b, {0, 0, static_cast<int>(w), static_cast<int>(h)}));
    const Color32 want = Color32::from(crowdColour(gm->scoreBoard.indexOf(crowd)));
    std::vector<float> back;
    float text = 0;
    int textPixels = 0;
    for (int y = b.y0 + 3; y < b.y1 - 3; ++y)
      for (int x = b.x0 + 3; x < b.x1 - 3; ++x) {
        const Color32 c = shot.at(x, y);
        if (std::abs(c.r - want.r) < 30 && std::abs(c.g - want.g) < 30 && std::abs(c.b - want.b) < 30) {
          text += luminance(c);
          ++textPixels;
        } else {
          back.push_back(luminance(c));
        }
      }
    ASSERT_GT(textPixels, 40) << "the name drawn";
    std::nth_element(back.begin(), back.begin() + back.size() / 2, back.end());
    const float contrast = (text / textPixels + 0.05f) / (back[back.size() / 2] + 0.05f);
    std::printf("%s: name %.2f:1 on its backing\n", crowd.c_str(), contrast);
    EXPECT_GE(contrast, 4.5f);
  }
  const Vector3 low = Camera::main()->worldToScreenPoint(rivals->getChild(2)->position());
  EXPECT_LT(boxOn(layer->find("Name " + crowdOf(rivals->getChild(2)))->gameObject()).y1,
            static_cast<int>(low.y))
      << "below its leader";
  if (!HasFailure())
    std::filesystem::remove_all(dir);
  else
    std::printf("screenshot in %s\n", dir.c_str());
}

// Losses close together read as one figure over the leader: two followers lost in one frame
// and a third just after show "-3", not a heap of "-1"s; a loss a second later pops its own.
TEST(RivalMarks, LossesCloseTogetherAddUpToOneFigure) {
  test::ShippedMatch m;
  m.play(0);
  m.tap();
  gameManager* gm = m.gm();
  AiScript* r = gm->Ai_players->getChild(0)->gameObject()->getComponent<AiScript>();
  for (int i = 0; i < 4; ++i)
    gm->GenerateMinion(r->playerName, r->transform(), 0, r->gameObject()->layer(), r->grazzingRadius);
  m.frames(1);
  ASSERT_GE(gm->getMyMinionCount(r->playerName), 4);
  Transform* layer = m.ui("RivalMarks")->transform();
  auto shown = [&] {
    std::vector<std::string> texts;
    for (Transform* t : layer->children())
      if (t->gameObject()->name == "MinusOne") texts.push_back(t->gameObject()->getComponent<Text>()->text());
    return texts;
  };
  auto lose = [&] { gm->isMyMinionAlive(r->playerName, r->transform()->position())->takeDamage(); };
  using Texts = std::vector<std::string>;
  lose();
  lose();
  m.frames(1);
  EXPECT_EQ(shown(), Texts{"-2"}) << "two in one frame";
  m.frames(3);
  lose();
  m.frames(1);
  EXPECT_EQ(shown(), Texts{"-3"}) << "one more just after";
  m.seconds(1.2f);
  EXPECT_EQ(shown(), Texts{}) << "a short mark";
  lose();
  m.frames(1);
  EXPECT_EQ(shown(), Texts{"-1"}) << "a new fight, a new mark";
}

// The user's knock-out ends the match in the frame it happens, and still gets its banner before
// the end panel comes; once the panel is up the marks are gone from round its card.
TEST(RivalMarks, TheUsersKnockOutHasItsBannerAndTheEndPanelClearsTheMarks) {
  test::ShippedMatch m;
  m.play(0);
  m.tap();
  m.frames(10);
  gameManager* gm = m.gm();
  GameObject* layer = m.ui("RivalMarks");
  ASSERT_TRUE(layer->activeInHierarchy());
  ASSERT_EQ(gm->getMyMinionCount("Player"), 0);
  gm->player->gameObject()->getComponent<player>()->takeDamage(gm->Ai_players->getChild(0));
  m.frames(1);
  ASSERT_FALSE(gm->gameStarted) << "the match is over";
  GameObject* banner = layer->transform()->find("Banner")->gameObject();
  EXPECT_TRUE(banner->activeInHierarchy());
  EXPECT_EQ(banner->transform()->find("Text")->gameObject()->getComponent<Text>()->text(), "You are out!");
  EXPECT_FALSE(gm->gameOverPanel->activeInHierarchy());
  m.seconds(2);
  ASSERT_TRUE(gm->gameOverPanel->activeInHierarchy());
  EXPECT_FALSE(layer->activeInHierarchy()) << "no pointer or name round the card";
}

// A rival's knock-out banner reads whole on a wide window as on a tall one: its words clear of
// the top bar and of the board, whichever of them stands over the screen's middle.
TEST(RivalMarks, TheBannerKeepsItsWordsClearOfTheInterfaceOnAnyWindow) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  test::ShippedMatch m;
  ASSERT_EQ(m.openWindow(1280, 540), "");
  m.play(0);
  m.tap({640, 200});
  gameManager* gm = m.gm();
  Transform* rivals = gm->Ai_players.get();
  GameObject* banner = m.ui("RivalMarks/Banner");
  int k = 0;
  for (auto [w, h] : {std::pair{1280, 540}, std::pair{540, 960}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    m.window->setSize(w, h);
    m.frames(2);
    rivals->getChild(k++)->gameObject()->getComponent<AiScript>()->isAlive = false;
    m.frames(2);
    ASSERT_TRUE(banner->activeInHierarchy());
    Text* words = banner->transform()->find("Text")->gameObject()->getComponent<Text>();
    const Box b = boxOn(banner);
    const float sf = gm->scoreBoardUI->gameObject()->getComponentInParent<Canvas>()->scaleFactor();
    const int half = static_cast<int>(words->preferredSize().x * sf / 2), mid = w / 2;
    const Box text{mid - half, b.y0, mid + half, b.y1};
    EXPECT_TRUE(inside(text, {0, 0, w, h}));
    EXPECT_FALSE(overlap(text, boxOn(m.ui("TopBar"))));
    EXPECT_FALSE(overlap(text, boxOn(gm->scoreBoardUI->gameObject())));
    m.seconds(2.5f);
  }
}

// Under a real window: a rival far to the right of the view shows as a pointer on the right
// edge in its crowd's colour with its follower count; a rival in view carries its board name
// above it in the same colour; a knocked-out rival gets the banner.
TEST(RivalMarks, ARivalOutOfViewPointsFromTheEdgeAndOneInViewIsNamed) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("rivalmarks");
  test::ShippedMatch m(test::shippedContent(), true);
  ASSERT_TRUE(m.window);
  m.play(0);
  m.tap();
  m.frames(30);
  gameManager* gm = m.gm();
  Transform* rivals = gm->Ai_players.get();
  ASSERT_GE(rivals->childCount(), 2);
  Transform* far = rivals->getChild(0);
  Transform* close = rivals->getChild(1);
  const std::string farCrowd = far->gameObject()->getComponent<AiScript>()->playerName;
  const std::string closeCrowd = close->gameObject()->getComponent<AiScript>()->playerName;
  const Vector3 at = gm->player->position();
  far->setPosition(at + Camera::main()->transform()->right() * 12);
  close->setPosition(at + Camera::main()->transform()->right() * 2);
  m.frames(1);
  const std::string file = (dir / "marks.png").string();
  m.scene->system<Renderer>().requestScreenshot(file);
  m.frames(1);
  std::string err;
  Image shot = readImageFile(file, &err);
  ASSERT_FALSE(shot.empty()) << err;

  Transform* layer = m.ui("RivalMarks")->transform();
  GameObject* pointer = layer->find("Pointer " + farCrowd)->gameObject();
  ASSERT_TRUE(pointer->activeInHierarchy());
  EXPECT_FALSE(layer->find("Name " + farCrowd)->gameObject()->activeInHierarchy());
  Box p = boxOn(pointer);
  EXPECT_GT(p.x1, shot.width - 80) << "on the right edge";
  EXPECT_LE(p.x1, shot.width);
  const Color farColour = crowdColour(gm->scoreBoard.indexOf(farCrowd));
  EXPECT_GT(near(shot, p, farColour), (p.x1 - p.x0) * (p.y1 - p.y0) / 3) << "in the crowd's colour";
  EXPECT_EQ(pointer->transform()->find("Count")->gameObject()->getComponent<Text>()->text(),
            std::to_string(gm->getMyMinionCount(farCrowd)));

  GameObject* name = layer->find("Name " + closeCrowd)->gameObject();
  ASSERT_TRUE(name->activeInHierarchy());
  EXPECT_FALSE(layer->find("Pointer " + closeCrowd)->gameObject()->activeInHierarchy());
  const std::string& shown = name->transform()->find("Text")->gameObject()->getComponent<Text>()->text();
  const std::string row =
      gm->scoreBoardUI->find(closeCrowd + "/Percentage-Text")->gameObject()->getComponent<Text>()->text();
  EXPECT_EQ(row.rfind(shown + "  ", 0), 0u) << shown << " against the row's " << row;
  EXPECT_GT(near(shot, boxOn(name), crowdColour(gm->scoreBoard.indexOf(closeCrowd))), 40) << "the name drawn";
  EXPECT_GT(boxOn(name).y0, static_cast<int>(Camera::main()->worldToScreenPoint(close->position()).y))
      << "above the leader";

  close->gameObject()->getComponent<AiScript>()->isAlive = false;
  m.frames(1);
  GameObject* banner = layer->find("Banner")->gameObject();
  EXPECT_TRUE(banner->activeInHierarchy());
  EXPECT_EQ(banner->transform()->find("Text")->gameObject()->getComponent<Text>()->text(),
            shown + " is out!");
  m.seconds(2.5f);
  EXPECT_FALSE(banner->activeInHierarchy()) << "a short banner";
  if (!HasFailure())
    std::filesystem::remove_all(dir);
  else
    std::printf("screenshot in %s\n", dir.c_str());
}
