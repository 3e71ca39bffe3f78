#include "game/scenes/matchScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "analytics/analytics.h"
#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/player.h"
#include "field/cutter.h"
#include "field/soilChunk.h"
#include "game/looks/animalModels.h"
#include "match/gameManager.h"
#include "menu/BuildNavMeshDynamically.h"
#include "menu/camFollow.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/services/recordingAnalytics.h"
#include "platform/services/splineFollower.h"
#include "platform/storage/storage.h"
#include "platform/window/screen.h"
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
    // The trails' paths lie under "cutter" with the chunks until they reach their ends.
    EXPECT_EQ(m.gm()->maxScore, env.grassCells + static_cast<int>(env.flowerTrails.size()));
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
    ASSERT_EQ(m.openWindow(), "");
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
    std::string err;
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
  }
  std::filesystem::remove_all(dir);
}

// On a wide window as on a tall one, and after the window changes shape mid-match, the user's
// animal that has come to rest is drawn at the screen's middle: the bar above it sits centred
// on it in the picture, not only in the camera's sums. (Walking, it leads the middle by the
// rig's follow lag.)
TEST(MatchScene, ScreenshotShowsTheUsersAnimalAtRestInTheMiddleOfAnyWindow) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("centre");
  test::ShippedMatch m(test::shippedContent(), false);
  ASSERT_EQ(m.openWindow(1280, 540), "");
  m.play(0);
  m.tap({640, 200});
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1280, 540}, Size{540, 960}}) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    m.window->setSize(size.w, size.h);
    m.frames(2);
    ASSERT_EQ(Screen::width(), size.w);
    const Vector2 mid{size.w / 2.0f, size.h / 2.0f};
    m.input().pointerDown(mid);
    m.frames(2);
    m.input().pointerMove(mid + Vector2{80, 10});
    m.seconds(1.5f);
    m.input().pointerUp(mid + Vector2{80, 10});
    m.seconds(2.5f);
    const std::string path = (dir / "centre.png").string();
    m.scene->system<Renderer>().requestScreenshot(path);
    m.frames(1);
    std::string err;
    Image shot = readImageFile(path, &err);
    ASSERT_FALSE(shot.empty()) << err;
    const Vector3 body = Camera::main()->worldToScreenPoint(m.gm()->player->position());
    EXPECT_NEAR(body.x, mid.x, 1);
    EXPECT_NEAR(body.y, mid.y, 1);
    // The bar's dark back (and its fill) across the middle column, on the row through it.
    const Vector3 bar = Camera::main()->worldToScreenPoint(m.gm()->player->position() + Vector3{0, 1.9f, 0});
    auto isBar = [&](int x, int y) {
      Color32 c = shot.at(x, y);
      return (c.r < 60 && c.g < 60 && c.b < 70) || (c.r > 200 && c.g > 170 && c.b < 120);
    };
    const int y = static_cast<int>(bar.y);
    int x0 = static_cast<int>(mid.x), x1 = x0;
    ASSERT_TRUE(isBar(x0, y)) << "the bar drawn over the middle";
    while (x0 > 0 && isBar(x0 - 1, y)) --x0;
    while (x1 < shot.width - 1 && isBar(x1 + 1, y)) ++x1;
    EXPECT_GT(x1 - x0, 20) << "the bar, not a speck";
    EXPECT_NEAR((x0 + x1) / 2.0f, mid.x, 2) << "drawn from " << x0 << " to " << x1;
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

// The content's trails run in every level that has them: before the first tap they have mown
// their way from their first point, claimed what they cut for no crowd, so a grazer cutting
// there later claims nothing, and taken the flowers they passed.
TEST(MatchScene, TrailsMowTheirPathAndLockItAgainstClaims) {
  for (int e = 0; e < kEnvironmentCount; ++e) {
    const Environment& env = test::shippedContent().environments[e];
    if (env.flowerTrails.empty()) continue;
    SCOPED_TRACE(env.name);
    test::ShippedMatch m(test::shippedContent(), false, 0.02f);
    m.seconds(0.1f);
    m.load(e);
    m.seconds(4);
    cutter* field = m.scene->findObjectOfType<cutter>();
    ASSERT_NE(field, nullptr);
    int claimed = 0, credited = 0;
    for (Transform* t : field->transform()->children())
      if (soilChunk* c = t->gameObject()->getComponent<soilChunk>()) claimed += c->claimed;
    for (const auto& entry : m.gm()->scoreBoard.entries()) credited += entry.second;
    EXPECT_GT(claimed - credited, 20) << "the trails' cuts are claims of nobody's";
    for (const FlowerTrail& t : env.flowerTrails) {
      // Where the path starts the grass is gone or claimed: nothing there is left to claim.
      Vector3 start = t.points[0].at(1);
      for (Collider* c : Physics::overlapSphere(start, 1.5f, 1 << kChunkLayer))
        if (soilChunk* chunk = c->gameObject()->getComponent<soilChunk>()) {
          EXPECT_TRUE(chunk->claimed) << "a chunk at the start of the path";
        }
      const int before = m.gm()->scoreBoard.count("Player");
      field->cutHoleAt(m.gm()->player.get(), start, 1.5f);
      EXPECT_EQ(m.gm()->scoreBoard.count("Player"), before) << "the mown path is locked";
    }
    int taken = 0;
    for (Transform* t : m.gm()->levels[static_cast<std::size_t>(e)]->transform()->children())
      if (t->gameObject()->name == "flower") taken += !t->gameObject()->activeSelf();
    EXPECT_GT(taken, 0) << "the trails took the flowers they passed";
  }
}

// A trail under a real window, the camera rig following it: five seconds in, its path behind
// it shows the soil below the grass, while the field beside the path is still green.
TEST(MatchScene, ScreenshotShowsATrailsMownPath) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("trail");
  const int e = 1;
  ASSERT_FALSE(test::shippedContent().environments[e].flowerTrails.empty());
  test::ShippedMatch m(test::shippedContent(), false, 0.02f);
  ASSERT_EQ(m.openWindow(), "");
  m.seconds(0.1f);
  m.load(e);
  SplineFollower* mower = m.scene->findObjectOfType<SplineFollower>();
  ASSERT_NE(mower, nullptr);
  m.scene->findObjectOfType<camFollow>()->target = mower->transform();
  m.seconds(5);
  std::string path = (dir / "trail.png").string();
  m.scene->system<Renderer>().requestScreenshot(path);
  m.seconds(0.02f);
  std::string err;
  Image shot = readImageFile(path, &err);
  ASSERT_FALSE(shot.empty()) << err;
  auto greenShare = [&](Vector3 world) {
    Vector3 at = Camera::main()->worldToScreenPoint(world);
    int grass = 0, all = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx, ++all) {
        Color32 c = shot.at(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
        if (c.g > c.r + 20 && c.g > c.b + 20) ++grass;
      }
    return static_cast<float>(grass) / static_cast<float>(all);
  };
  const float d = mower->distance() - 3;
  const Vector3 behind = mower->evaluatePosition(d), along = mower->evaluateTangent(d).normalized();
  const Vector3 side{-along.z, 0, along.x};
  EXPECT_LT(greenShare(behind), 0.2f) << "the path is mown";
  // The hole is 2 units wide each way; one side of the path may be the field's edge.
  EXPECT_GT(std::max(greenShare(behind + side * 3.2f), greenShare(behind - side * 3.2f)), 0.6f)
      << "beside it the grass stands";
  if (const char* keep = std::getenv("GRAZERS_KEEP_SHOTS"))
    std::filesystem::copy_file(path, std::string(keep) + "/trail.png",
                               std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove_all(dir);
}

namespace {

// Gives crowd `identity`, led by `leader`, n followers at once, as its leader's spawns would.
void spawnFollowers(gameManager& gm, Transform* leader, const std::string& identity, int animal, int n) {
  for (int i = 0; i < n; ++i)
    gm.GenerateMinion(identity, leader, animal, leader->gameObject()->layer(), 0.1f);
}

std::vector<minion*> crowdOf(Scene& s, const std::string& identity) {
  std::vector<minion*> out;
  for (minion* m : s.findObjectsOfType<minion>())
    if (m->isAlive && m->playerName == identity) out.push_back(m);
  return out;
}

}  // namespace

// Followers spawned on top of their leader part: their solid bodies push each other and the
// leader's pushes them, while they keep to the ring rule around it.
TEST(MatchScene, FollowersOfOneCrowdPartAndKeepTheirRing) {
  test::ShippedMatch m(test::shippedContent(), false, 0.02f);
  m.seconds(0.1f);
  m.load(0);
  m.seconds(0.5f);
  m.input().pointerDown({270, 480});
  m.seconds(0.1f);
  m.input().pointerUp({270, 480});
  m.seconds(0.1f);
  ASSERT_TRUE(m.gm()->gameStarted);
  Transform* leader = m.gm()->player.get();
  spawnFollowers(*m.gm(), leader, "Player", m.gm()->playerAnimalIndex(), 8);
  m.input().pointerDown({270, 480});  // held still: the followers follow, the leader stands
  m.seconds(3);
  std::vector<minion*> crowd = crowdOf(*m.scene, "Player");
  ASSERT_GE(crowd.size(), 8u) << "the eight, and what the leader's grazing brought";
  auto flat = [](Vector3 a, Vector3 b) { return Vector2(a.x - b.x, a.z - b.z).magnitude(); };
  for (std::size_t i = 0; i < crowd.size(); ++i) {
    const Vector3 p = crowd[i]->transform()->position();
    EXPECT_GT(flat(p, leader->position()), 2 * kBodyRadius - 0.05f) << "the leader pushes its followers off";
    EXPECT_LT(flat(p, leader->position()), 4.5f) << "a follower keeps near its ring";
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GT(flat(p, crowd[j]->transform()->position()), 2 * kBodyRadius - 0.1f) << "two followers apart";
  }
}

// A crowd of 8 under a real window, the user's and then a rival's, with the camera on its leader
// and the other crowds out of the way: every follower shows its own animal, none drawn inside
// another.
TEST(MatchScene, ScreenshotShowsEveryFollowerOfACrowd) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("crowd");
  for (bool users : {true, false}) {
    SCOPED_TRACE(users ? "the user's crowd" : "a rival's crowd");
    test::ShippedMatch m(test::shippedContent(), false, 0.02f);
    ASSERT_EQ(m.openWindow(), "");
    m.seconds(0.1f);
    m.load(0);
    m.seconds(0.5f);
    m.input().pointerDown({270, 480});
    m.seconds(0.1f);
    m.input().pointerUp({270, 480});
    m.seconds(0.1f);
    for (int i = 0; i < 200 && !m.scene->findObjectOfType<AiScript>(); ++i) m.frames(1);
    std::vector<AiScript*> rivals = m.scene->findObjectsOfType<AiScript>();
    ASSERT_FALSE(rivals.empty()) << "the rivals come out once the navigation mesh is built";
    // No fights: the user's animal takes no hits, and only the pictured crowd's rival walks.
    m.scene->findObjectOfType<::player>()->isTakeDamage = false;
    for (std::size_t i = users ? 0 : 1; i < rivals.size(); ++i) rivals[i]->gameObject()->setActive(false);
    Transform* leader = users ? m.gm()->player.get() : rivals[0]->transform();
    const std::string identity = users ? std::string("Player") : rivals[0]->playerName;
    spawnFollowers(*m.gm(), leader, identity, users ? m.gm()->playerAnimalIndex() : rivals[0]->AnimalIndex,
                   8);
    m.scene->findObjectOfType<camFollow>()->target = leader;
    if (users) m.input().pointerDown({270, 480});  // held: the user's followers follow
    m.seconds(3);
    std::string path = (dir / "crowd.png").string();
    m.scene->system<Renderer>().requestScreenshot(path);
    m.seconds(0.02f);
    if (const char* keep = std::getenv("GRAZERS_KEEP_SHOTS"))
      std::filesystem::copy_file(path, std::string(keep) + (users ? "/crowd_user.png" : "/crowd_rival.png"),
                                 std::filesystem::copy_options::overwrite_existing);
    std::string err;
    Image shot = readImageFile(path, &err);
    ASSERT_FALSE(shot.empty()) << err;
    std::vector<minion*> crowd = crowdOf(*m.scene, identity);
    ASSERT_GE(crowd.size(), 8u);
    std::vector<Vector2> seen;
    for (minion* f : crowd) {
      Vector3 at = Camera::main()->worldToScreenPoint(f->transform()->position() + Vector3{0, 0.4f, 0});
      int grass = 0, all = 0;
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx, ++all) {
          Color32 c = shot.at(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
          if (c.g > c.r + 20 && c.g > c.b + 20) ++grass;
        }
      EXPECT_LT(grass * 2, all) << "a follower shows its animal where it stands";
      for (Vector2 other : seen)
        EXPECT_GT((Vector2(at.x, at.y) - other).magnitude(), 10) << "two followers drawn on one spot";
      seen.push_back({at.x, at.y});
    }
  }
  std::filesystem::remove_all(dir);
}
