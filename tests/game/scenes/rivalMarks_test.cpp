#include "game/scenes/rivalMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "animals/AiScript.h"
#include "game/looks/crowdColours.h"
#include "match/gameManager.h"
#include "platform/render/render.h"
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

}  // namespace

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
  const std::string& shown = name->getComponent<Text>()->text();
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
