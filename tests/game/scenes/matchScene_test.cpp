#include "game/scenes/matchScene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "analytics/analytics.h"
#include "animals/AiScript.h"
#include "animals/player.h"
#include "field/cutter.h"
#include "game/looks/animalModels.h"
#include "match/gameManager.h"
#include "menu/BuildNavMeshDynamically.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/services/recordingAnalytics.h"
#include "platform/storage/storage.h"
#include "support/freshState.h"
#include "support/shippedContent.h"
#include "support/shippedMatch.h"
#include "support/tempDir.h"

using namespace platform;
using namespace grazers;

// Every environment loads into a running match: the field laid out under "cutter" is the
// match's size, the rivals stand on the navigation mesh and graze, and the user's animal,
// pushed by a held press, grazes too.
TEST(MatchScene, EveryEnvironmentPlays) {
  ASSERT_TRUE(test::shippedContent().ok()) << test::shippedContent().error;
  for (int e = 0; e < kEnvironmentCount; ++e) {
    const Environment& env = test::shippedContent().environments[e];
    SCOPED_TRACE(env.name);
    test::ShippedMatch m(test::shippedContent(), false, 0.02f);
    ASSERT_NE(m.gm(), nullptr);
    ASSERT_EQ(m.gm()->levels.size(), 4u);
    EXPECT_EQ(m.gm()->animals.size(), static_cast<std::size_t>(kAnimalCount));
    m.seconds(0.1f);
    m.load(e);
    m.seconds(0.5f);
    EXPECT_EQ(m.gm()->maxScore, env.grassCells);
    ASSERT_TRUE(m.gm()->player);
    EXPECT_NE(m.gm()->player->find("MyAnimal/Rig/root/body"), nullptr);
    // The first tap starts the match; then the press is held.
    m.input().pointerDown({270, 480});
    m.seconds(0.1f);
    m.input().pointerUp({270, 480});
    m.seconds(0.1f);
    EXPECT_TRUE(m.gm()->gameStarted);
    m.input().pointerDown({270, 480});
    m.seconds(6);
    EXPECT_GT(m.gm()->scoreBoard.count("Player"), 0) << "the user's animal grazed";
    int rivalClaims = 0;
    for (const RivalStart& r : env.rivals) rivalClaims += m.gm()->scoreBoard.count(r.name);
    EXPECT_GT(rivalClaims, 0) << "the rivals walk and graze";
    EXPECT_EQ(m.gm()->scoreBoard.size(), 4);
  }
}

// Mid-match under a real window: the camera rig has followed the user's animal, which stands on
// the grass with its own colours, and the grass it walked over shows a cut trail.
TEST(MatchScene, ScreenshotShowsTheUsersAnimalAndItsTrail) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("match");
  for (int e : {0, 3}) {
    SCOPED_TRACE(e);
    test::ShippedMatch m(test::shippedContent(), false, 0.02f);
    WindowOptions wo;
    wo.hidden = true;
    std::string err;
    auto window = Window::open(wo, &err);
    ASSERT_TRUE(window) << err;
    ASSERT_TRUE(m.scene->system<Renderer>().useWindow(*window, &err)) << err;
    m.loop->setHeadless(false);
    m.seconds(0.1f);
    m.load(e);
    m.seconds(0.3f);
    m.input().pointerDown({270, 480});
    m.seconds(0.1f);
    m.input().pointerUp({270, 480});
    m.seconds(0.1f);
    m.input().pointerDown({270, 480});
    m.seconds(3);
    std::string path = (dir / ("match" + std::to_string(e) + ".png")).string();
    m.scene->system<Renderer>().requestScreenshot(path);
    m.seconds(0.02f);
    Image shot = readImageFile(path, &err);
    ASSERT_FALSE(shot.empty()) << err;
    Vector3 at = Camera::main()->worldToScreenPoint(m.gm()->player->position() + Vector3{0, 0.4f, 0});
    // A box around the body rather than one pixel: the grass spray and a rival passing by may
    // cover a point of it, and gaps between the wool's puffs show the grass.
    int grass = 0, all = 0;
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -6; dx <= 6; ++dx, ++all) {
        Color32 c = shot.at(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
        if (c.g > c.r + 20 && c.g > c.b + 20) ++grass;
      }
    EXPECT_LT(grass * 2, all) << "the user's animal shows where it stands: " << grass << " of " << all
                              << " pixels are grass";
    window.reset();
  }
  std::filesystem::remove_all(dir);
}

// Steered straight at the edge, the user's animal stops on the strip of ground around the field
// instead of walking off into the empty view; it never stands more than one step beyond it.
TEST(MatchScene, TheUsersAnimalStaysOnTheGroundAroundItsField) {
  test::ShippedMatch m;
  m.play(0);
  m.tap();
  const Environment& env = test::shippedContent().environments[0];
  const float width = env.columns * env.chunkWidth, depth = env.rows * env.chunkHeight;
  const float step = env.player.speed + 1e-3f;
  const Vector2 centre{270, 300};
  const Vector2 pushes[] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
  for (Vector2 push : pushes) {
    SCOPED_TRACE(testing::Message() << "stick " << push.x << ", " << push.y);
    m.input().pointerDown(centre);
    m.frames(1);
    m.input().pointerMove(centre + push * 80);
    bool atTheFence = false;
    for (int frame = 0; frame < 600 && !atTheFence; ++frame) {
      m.frames(1);
      Vector3 p = m.gm()->player->position();
      ASSERT_TRUE(p.x >= -1 - step && p.x <= width + 1 + step && p.z >= -1 - step && p.z <= depth + 1 + step)
          << "at " << p.x << ", " << p.z << " on a field of " << width << " x " << depth;
      atTheFence =
          p.x <= -1 + 0.01f || p.x >= width + 1 - 0.01f || p.z <= -1 + 0.01f || p.z >= depth + 1 - 0.01f;
    }
    m.input().pointerUp(centre + push * 80);
    m.frames(2);
    EXPECT_TRUE(atTheFence) << "the animal reached the edge";
  }
}
