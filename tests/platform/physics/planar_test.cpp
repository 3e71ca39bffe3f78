// The planar box sweep over 2D box and polygon colliders.
#include <cmath>

#include "physicsFixture.h"

using namespace platform;
using namespace test;

namespace {
using Planar = PhysicsTest;

BoxCollider2D* addBox2D(Scene& s, const std::string& name, Vector2 at, Vector2 size, float angle = 0,
                        int layer = 8) {
  GameObject* go = s.createObject(name);
  go->setLayer(layer);
  go->transform()->setPosition({at.x, at.y, 0});
  go->transform()->setRotation(Quaternion::euler(0, 0, angle));
  auto* c = go->addComponent<BoxCollider2D>();
  c->setSize(size);
  return c;
}

std::vector<std::string> names2D(const std::vector<RaycastHit2D>& hits) {
  std::vector<std::string> r;
  for (auto& h : hits) r.push_back(h.collider->gameObject()->name);
  return r;
}
}  // namespace

TEST_F(Planar, BoxSweepWithARotatedBox) {
  const float half = std::sqrt(0.5f);  // half the diagonal of a unit square
  struct Case {
    const char* name;
    Vector2 origin, size;
    float angle;
    Vector2 dir;
    float distance;
    bool hit;
    float hitDistance;
    Vector2 normal;
  };
  Case cases[] = {
      // The collider: a 2 x 2 box at the origin.
      {"upright, swept onto its face", {3, 0}, {1, 1}, 0, {-1, 0}, 5, true, 1.5f, {1, 0}},
      {"turned 45, swept corner first", {3, 0}, {1, 1}, 45, {-1, 0}, 5, true, 2 - half, {1, 0}},
      {"turned 45, sweep too short", {3, 0}, {1, 1}, 45, {-1, 0}, 2 - half - 0.01f, false, 0, {}},
      {"upright at rest, just clear", {1.6f, 0}, {1, 1}, 0, {1, 0}, 0, false, 0, {}},
      {"turned 45 at rest, its corner reaches in", {1.6f, 0}, {1, 1}, 45, {1, 0}, 0, true, 0, {-1, 0}},
      {"long thin box turned across", {0, 2.5f}, {4, 0.2f}, 90, {1, 0}, 0, true, 0, {-1, 0}},
      {"long thin box lying beside", {0, 2.5f}, {4, 0.2f}, 0, {1, 0}, 0, false, 0, {}},
      {"passing by above", {-3, 1.6f}, {1, 1}, 0, {1, 0}, 10, false, 0, {}},
      // Its lower corner dips below the top; the top-left corner of the cell meets its lower edge.
      {"turned 45 passing by above, clips the corner",
       {-3, 1.6f},
       {1, 1},
       45,
       {1, 0},
       10,
       true,
       2 - (1 - (1.6f - half)),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    addBox2D(scene, "cell", {0, 0}, {2, 2});
    auto hits = Physics2D::boxCastAll(c.origin, c.size, c.angle, c.dir, c.distance, 1 << 8);
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
    if (!c.hit) continue;
    EXPECT_NEAR(hits[0].distance, c.hitDistance, 1e-3f);
    if (c.normal.sqrMagnitude() > 0) {
      EXPECT_NEAR(hits[0].normal.x, c.normal.x, 1e-4f);
      EXPECT_NEAR(hits[0].normal.y, c.normal.y, 1e-4f);
    }
  }
}

TEST_F(Planar, PolygonsAreFilledAndFollowTheirTransform) {
  Scene scene;
  // An L: the notch at the top right (x > 1, y > 1) is empty.
  GameObject* go = scene.createObject("L");
  go->setLayer(8);
  auto* poly = go->addComponent<PolygonCollider2D>();
  poly->setPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  auto at = [](Vector2 p, float size = 0.2f) {
    return Physics2D::boxCastAll(p, {size, size}, 0, {1, 0}, 0, 1 << 8).size();
  };
  EXPECT_EQ(at({0.5f, 0.5f}), 1u) << "inside, touching no edge";
  EXPECT_EQ(at({1.6f, 1.6f}), 0u) << "in the notch";
  EXPECT_EQ(at({1.5f, 1.5f}, 1.2f), 1u) << "reaching from the notch into the fill";
  EXPECT_EQ(at({1, 1}, 4), 1u) << "containing it all";

  go->transform()->setPosition({10, 0, 0});
  go->transform()->setLocalScale({2, 2, 1});
  EXPECT_EQ(at({0.5f, 0.5f}), 0u);
  EXPECT_EQ(at({13.5f, 1}), 1u);
  EXPECT_EQ(at({13.5f, 3}), 0u) << "the notch scaled too";

  // A hole as a second path.
  poly->setPath(0, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
  poly->setPath(1, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  go->transform()->setPosition({});
  go->transform()->setLocalScale({1, 1, 1});
  EXPECT_EQ(at({0, 0}), 0u);
  EXPECT_EQ(at({5, 5}), 1u);
}

TEST_F(Planar, MasksStateAndOrder) {
  Scene scene;
  addBox2D(scene, "far", {6, 0}, {1, 1});
  addBox2D(scene, "near", {3, 0}, {1, 1});
  addBox2D(scene, "other layer", {4, 0}, {1, 1}, 0, 9);
  BoxCollider2D* off = addBox2D(scene, "disabled", {5, 0}, {1, 1});
  off->setEnabled(false);
  addBox2D(scene, "inactive", {2, 0}, {1, 1})->gameObject()->setActive(false);
  addBox2D(scene, "start", {0, 0}, {1, 1});
  auto hits = Physics2D::boxCastAll({0, 0}, {0.5f, 0.5f}, 0, {1, 0}, 10, 1 << 8);
  EXPECT_EQ(names2D(hits), (std::vector<std::string>{"start", "near", "far"}));
  EXPECT_NEAR(hits[1].distance, 2.25f, 1e-4f);
  EXPECT_NEAR(hits[1].point.x, 2.5f, 1e-4f);
  EXPECT_NEAR(hits[1].fraction, 0.225f, 1e-4f);
  EXPECT_EQ(Physics2D::boxCast({0, 0}, {0.5f, 0.5f}, 0, {1, 0}, 10, 1 << 9).collider->gameObject()->name,
            "other layer");
  EXPECT_FALSE(Physics2D::boxCast({0, 0}, {0.5f, 0.5f}, 0, {-1, 0}, 10, 1 << 9));
  EXPECT_EQ(Physics2D::overlapBoxAll({0, 0}, {0.5f, 0.5f}, 0, 1 << 8).size(), 1u);
  off->setEnabled(true);
  EXPECT_EQ(Physics2D::boxCastAll({0, 0}, {0.5f, 0.5f}, 0, {1, 0}, 10, 1 << 8).size(), 4u);
  EXPECT_TRUE(Physics2D::boxCastAll({0, 0}, {0.5f, 0.5f}, 0, {1, 0}, -1, 1 << 8).empty());
}

TEST_F(Planar, TurnsAreCounterClockwiseForCollidersAndCastsAlike) {
  // A thin bar turned +30 degrees about z reaches up and to the right, as does a cast box
  // turned the same way: the angle means the same thing on both sides.
  Scene scene;
  addBox2D(scene, "bar", {0, 0}, {4, 0.1f}, 30);
  const float c = std::cos(30 * Mathf::deg2Rad), s = std::sin(30 * Mathf::deg2Rad);
  auto touches = [](Vector2 p, Vector2 size, float angle) {
    return Physics2D::boxCastAll(p, size, angle, {1, 0}, 0, 1 << 8).size() == 1;
  };
  EXPECT_TRUE(touches({1.9f * c, 1.9f * s}, {0.05f, 0.05f}, 0));
  EXPECT_FALSE(touches({1.9f * c, -1.9f * s}, {0.05f, 0.05f}, 0));
  // A cast bar lying parallel just above it touches only when turned the same way.
  Vector2 above{-0.2f * s, 0.2f * c};
  EXPECT_FALSE(touches(above, {3, 0.1f}, 30));
  EXPECT_TRUE(touches(above, {3, 0.1f}, -30));
}
