// Ray casts, sphere sweeps and overlaps against every collider kind.
#include <cmath>
#include <functional>

#include "physicsFixture.h"

using namespace platform;
using namespace test;

namespace {

using Build = std::function<void(Scene&)>;
// Marks a normal that a case leaves unchecked, for instance where a ray runs along an edge and two
// faces could claim the hit. The loops compare it exactly, and no unit normal can equal it.
const Vector3 kNoCheck{1e9f, 1e9f, 1e9f};

// The builders only capture their arguments, by value, and create nothing until called. That lets
// a case table be written before any scene exists, and each case then builds into a fresh one.
Build sphereAt(Vector3 p, float r) {
  return [=](Scene& s) { addSphere(s, "sphere", p, r); };
}
Build capsuleAt(Vector3 p, float r, float h) {
  return [=](Scene& s) { addCapsule(s, "capsule", p, r, h); };
}
Build boxAt(Vector3 p, Vector3 size, Quaternion rot = Quaternion::identity(),
            Vector3 scale = Vector3::one()) {
  return [=](Scene& s) { addBox(s, "box", p, size, rot, scale); };
}
Build quadAt(float y = 1) {
  return [=](Scene& s) { addMesh(s, "quad", quadMesh(-1, -1, 1, 1, y)); };
}

using QueryTest = PhysicsTest;

}  // namespace

// Boundaries count as hits: a ray at x = 1 grazes the unit sphere at distance 5, while one at x =
// 1.001 misses. An origin inside the sphere gives no hit, and a mesh answers only from its front
// side.
TEST_F(QueryTest, RaycastMeetsEachKindUpToItsBoundary) {
  const float s2 = std::sqrt(2.0f);
  struct Case {
    const char* name;
    Build build;
    Vector3 origin, dir;
    float maxDistance;
    bool hit;
    float distance;
    Vector3 normal;
  };
  const Vector3 fwd = Vector3::forward(), down = Vector3::down();
  // A capsule's height includes its caps: with radius 0.5 and height 2 the cap centres lie 0.5
  // from the middle. A ray at y = 0.9 passes 0.4 above the upper centre, so it enters sqrt(0.25 -
  // 0.16) = 0.3 before z = 5, at 4.7. The box turned by 45 degrees shows its edge first, at 5 -
  // sqrt(2), and reaches sideways to about 1.414, so x = 1.42 passes it.
  Case cases[] = {
      {"sphere, head on", sphereAt({0, 0, 5}, 1), {0, 0, 0}, fwd, 100, true, 4, {0, 0, -1}},
      {"sphere, tangent", sphereAt({0, 0, 5}, 1), {1, 0, 0}, fwd, 100, true, 5, {1, 0, 0}},
      {"sphere, just past", sphereAt({0, 0, 5}, 1), {1.001f, 0, 0}, fwd, 100, false, 0, kNoCheck},
      {"sphere, origin inside", sphereAt({0, 0, 5}, 1), {0, 0, 5}, fwd, 100, false, 0, kNoCheck},
      {"sphere, ray too short", sphereAt({0, 0, 5}, 1), {0, 0, 0}, fwd, 3.99f, false, 0, kNoCheck},
      {"sphere, unnormalised direction",
       sphereAt({0, 0, 5}, 1),
       {0, 0, 0},
       {0, 0, 7},
       100,
       true,
       4,
       {0, 0, -1}},
      {"capsule, side", capsuleAt({0, 0, 5}, 0.5f, 2), {0, 0, 0}, fwd, 100, true, 4.5f, {0, 0, -1}},
      {"capsule, cap", capsuleAt({0, 0, 5}, 0.5f, 2), {0, 0.9f, 0}, fwd, 100, true, 4.7f, kNoCheck},
      {"capsule, over the cap", capsuleAt({0, 0, 5}, 0.5f, 2), {0, 1.01f, 0}, fwd, 100, false, 0, kNoCheck},
      {"box, face", boxAt({0, 0, 5}, {2, 2, 2}), {0, 0, 0}, fwd, 100, true, 4, {0, 0, -1}},
      {"box, along an edge", boxAt({0, 0, 5}, {2, 2, 2}), {1, 0, 0}, fwd, 100, true, 4, kNoCheck},
      {"box, beside an edge", boxAt({0, 0, 5}, {2, 2, 2}), {1.001f, 0, 0}, fwd, 100, false, 0, kNoCheck},
      {"box, turned 45 degrees",
       boxAt({0, 0, 5}, {2, 2, 2}, Quaternion::euler(0, 45, 0)),
       {0, 0, 0},
       fwd,
       100,
       true,
       5 - s2,
       kNoCheck},
      {"box, turned, beside its corner",
       boxAt({0, 0, 5}, {2, 2, 2}, Quaternion::euler(0, 45, 0)),
       {1.42f, 0, 0},
       fwd,
       100,
       false,
       0,
       kNoCheck},
      {"box, stretched along z",
       boxAt({0, 0, 5}, {2, 2, 2}, Quaternion::identity(), {1, 1, 1.5f}),
       {0, 0, 0},
       fwd,
       100,
       true,
       3.5f,
       {0, 0, -1}},
      {"mesh, front face", quadAt(), {0.5f, 5, 0.5f}, down, 100, true, 4, {0, 1, 0}},
      {"mesh, back face", quadAt(), {0.5f, -5, 0.5f}, Vector3::up(), 100, false, 0, kNoCheck},
      {"mesh, on its rim", quadAt(), {1, 5, 0.3f}, down, 100, true, 4, {0, 1, 0}},
      {"mesh, beside it", quadAt(), {1.001f, 5, 0}, down, 100, false, 0, kNoCheck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    c.build(scene);
    RaycastHit hit;
    bool got = Physics::raycast(c.origin, c.dir, hit, c.maxDistance);
    ASSERT_EQ(got, c.hit);
    // With a single collider in the scene, the list must agree with the single-hit call: one entry
    // or none.
    EXPECT_EQ(Physics::raycastAll(c.origin, c.dir, c.maxDistance).size(), c.hit ? 1u : 0u);
    if (!c.hit) continue;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    // Distances are in world units whatever the length of the direction. For the direction {0, 0,
    // 7} the expected point is still 4 units out, so the direction is normalised here before
    // scaling.
    expectNear(hit.point, c.origin + c.dir.normalized() * c.distance);
    if (!(c.normal == kNoCheck)) expectNear(hit.normal, c.normal);
    // No object here has a rigidbody, so the hit reports the collider's own transform. With a body
    // above the collider it would be the body's.
    EXPECT_EQ(hit.transform, hit.collider->transform());
  }
}

// Covers the two phases of a sweep. Colliders touched by the start sphere are reported at distance
// 0 with a zero point and the reversed direction as normal; the others are reported where the
// moving sphere first meets them, with the real contact point. The distance is how far the centre
// travels, so a unit sphere at z = 5 stops a 0.5 sphere from the origin after 5 - 1 - 0.5 = 3.5.
TEST_F(QueryTest, SphereSweepStartsWithOverlapsAndMeetsEachKindOnTheWay) {
  const float s2 = std::sqrt(2.0f);
  struct Case {
    const char* name;
    Build build;
    Vector3 origin;
    float radius;
    Vector3 dir;
    float maxDistance;
    bool hit;
    float distance;
    Vector3 point, normal;
  };
  const Vector3 fwd = Vector3::forward(), down = Vector3::down(), zero{};
  // For the box edge case, the centre runs at x = 1.4, which is 0.4 beside the edge at x = 1, z =
  // 4. Contact comes when the remaining gap along z is sqrt(0.25 - 0.16) = 0.3, hence 3.7. Along
  // the quad's own plane the sphere meets the rim at x = -1 and stops at x = -1.5, having
  // travelled 1.5 from x = -3. At z = 1.51 the rim is 0.51 away, out of reach.
  Case cases[] = {
      // Distance 0: exactly what the start sphere touches, reported at distance 0, point 0, normal -dir.
      {"sphere, touching at the start",
       sphereAt({0, 0, 5}, 1),
       {0, 0, 3.5f},
       0.5f,
       fwd,
       0,
       true,
       0,
       zero,
       {0, 0, -1}},
      {"sphere, apart at the start",
       sphereAt({0, 0, 5}, 1),
       {0, 0, 3.49f},
       0.5f,
       fwd,
       0,
       false,
       0,
       zero,
       zero},
      {"box, touching at the start",
       boxAt({0, 0, 5}, {2, 2, 2}),
       {1.5f, 0, 5},
       0.5f,
       Vector3::right(),
       0,
       true,
       0,
       zero,
       {-1, 0, 0}},
      {"capsule, touching at the start",
       capsuleAt({0, 0, 5}, 0.5f, 2),
       {0, 1.5f, 5},
       0.5f,
       fwd,
       0,
       true,
       0,
       zero,
       {0, 0, -1}},
      {"mesh, touching at the start", quadAt(), {0, 1.3f, 0}, 0.5f, fwd, 0, true, 0, zero, {0, 0, -1}},
      {"mesh, overlapping where the sweep begins",
       quadAt(),
       {0, 1.3f, 0},
       0.5f,
       fwd,
       10,
       true,
       0,
       zero,
       {0, 0, -1}},
      // Sweeps that start clear.
      {"sphere, swept into",
       sphereAt({0, 0, 5}, 1),
       {0, 0, 0},
       0.5f,
       fwd,
       10,
       true,
       3.5f,
       {0, 0, 4},
       {0, 0, -1}},
      {"sphere, sweep too short", sphereAt({0, 0, 5}, 1), {0, 0, 0}, 0.5f, fwd, 3.49f, false, 0, zero, zero},
      {"capsule, swept into its side",
       capsuleAt({0, 0, 5}, 0.5f, 2),
       {0, 0, 0},
       0.5f,
       fwd,
       10,
       true,
       4,
       {0, 0, 4.5f},
       {0, 0, -1}},
      {"box, swept onto a face",
       boxAt({0, 0, 5}, {2, 2, 2}),
       {0, 0, 0},
       0.5f,
       fwd,
       10,
       true,
       3.5f,
       {0, 0, 4},
       {0, 0, -1}},
      {"box, swept onto an edge",
       boxAt({0, 0, 5}, {2, 2, 2}),
       {1.4f, 0, 0},
       0.5f,
       fwd,
       10,
       true,
       3.7f,
       {1, 0, 4},
       kNoCheck},
      {"box, swept past it", boxAt({0, 0, 5}, {2, 2, 2}), {1.51f, 0, 0}, 0.5f, fwd, 10, false, 0, zero, zero},
      {"box, turned onto its edge",
       boxAt({0, 0, 5}, {2, 2, 2}, Quaternion::euler(0, 45, 0)),
       {0, 0, 0},
       0.5f,
       fwd,
       10,
       true,
       4.5f - s2,
       {0, 0, 5 - s2},
       {0, 0, -1}},
      {"box, scaled",
       boxAt({0, 0, 5}, {1, 1, 1}, Quaternion::identity(), {2, 2, 2}),
       {0, 0, 0},
       0.5f,
       fwd,
       10,
       true,
       3.5f,
       {0, 0, 4},
       {0, 0, -1}},
      {"mesh, swept down onto it", quadAt(), {0, 5, 0}, 0.5f, down, 10, true, 3.5f, {0, 1, 0}, {0, 1, 0}},
      {"mesh, swept up from below", quadAt(), {0, -5, 0}, 0.5f, Vector3::up(), 10, false, 0, zero, zero},
      {"mesh, swept along its plane",
       quadAt(),
       {-3, 1, 0},
       0.5f,
       Vector3::right(),
       10,
       true,
       1.5f,
       {-1, 1, 0},
       {-1, 0, 0}},
      {"mesh, swept past its rim",
       quadAt(),
       {-3, 1, 1.51f},
       0.5f,
       Vector3::right(),
       10,
       false,
       0,
       zero,
       zero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    c.build(scene);
    auto hits = Physics::sphereCastAll(c.origin, c.radius, c.dir, c.maxDistance);
    // This has to be a fatal check, since the code below reads the first element.
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
    if (!c.hit) continue;
    const RaycastHit& h = hits[0];
    EXPECT_NEAR(h.distance, c.distance, 1e-4f);
    expectNear(h.point, c.point);
    if (!(c.normal == kNoCheck)) expectNear(h.normal, c.normal);
    // The single sweep ignores what the sphere starts in.
    RaycastHit first;
    // A positive expected distance stands for "started clear": each starting overlap in the table
    // expects 0 and each later contact more than 0. A new case must keep to that, or this
    // comparison loses its meaning.
    EXPECT_EQ(Physics::sphereCast(c.origin, c.radius, c.dir, first, c.maxDistance), c.distance > 0);
  }
}

// Touching is inclusive and works from both sides of the surface, unlike a ray: centres 0.12 above
// and 0.12 below both count for a radius of 0.12. Beyond the rim it is the straight distance to
// the edge that matters. At (1.08, 1.08) the offsets 0.08 and 0.08 give about 0.113, within reach;
// at (1.09, 1.09) they give about 0.127, out of reach.
TEST_F(QueryTest, ChunkSurfaceAtHeightOneAgainstSphereCentres) {
  // The grass cutter's query: a sphere over a flat chunk at height 1, every way of asking.
  struct Case {
    float radius;
    Vector3 centre;
    bool touches;
  };
  Case cases[] = {
      {0.12f, {0, 1, 0}, true},          {0.12f, {0, 1.12f, 0}, true},
      {0.12f, {0, 1.121f, 0}, false},    {0.12f, {0, 0.88f, 0}, true},
      {0.12f, {0, 0.879f, 0}, false},    {0.12f, {1.12f, 1, 0}, true},
      {0.12f, {1.121f, 1, 0}, false},    {0.12f, {1.08f, 1.08f, 0}, true},
      {0.12f, {1.09f, 1.09f, 0}, false}, {3.0f, {0, 4, 0}, true},
      {3.0f, {0, 4.001f, 0}, false},     {3.0f, {-4, 1, 0}, true},
      {3.0f, {-4.001f, 1, 0}, false},    {0.12f, {100.5f, 1.12f, 50.5f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " at " << c.centre);
    Scene scene;
    // Far from the origin too, where float spacing is coarser.
    bool far = c.centre.x > 50;
    // The far case needs its own quad under the centre, here [100, 101] x [50, 51]. The -4 and
    // -4.001 cases stay with the quad around the origin, because only large positive x switches.
    addMesh(scene, "chunk", far ? quadMesh(100, 50, 101, 51) : quadMesh(-1, -1, 1, 1), 8);
    // With distance 0 the sweep reduces to its start overlap, so the direction plays no part in
    // what is found. That is why all three calls can be held to the same answer.
    auto hits = Physics::sphereCastAll(c.centre, c.radius, Vector3::right(), 0, 1 << 8);
    EXPECT_EQ(hits.size(), c.touches ? 1u : 0u);
    EXPECT_EQ(Physics::overlapSphere(c.centre, c.radius, 1 << 8).size(), c.touches ? 1u : 0u);
    EXPECT_EQ(Physics::checkSphere(c.centre, c.radius, 1 << 8), c.touches);
  }
}

// Shows that overlaps use the real turned or scaled shape and not its unturned box or bounds. The
// point (1.05, 1.05) lies about 1.485 from the centre along the diagonal, where the turned box has
// a face at distance 1, so a 0.1 sphere misses. The unturned corner at (1, 1) would have been only
// 0.07 away.
TEST_F(QueryTest, OverlapSphereFindsTurnedAndScaledShapesByTheirCorners) {
  const float s2 = std::sqrt(2.0f);
  struct Case {
    const char* name;
    Build build;
    Vector3 centre;
    float radius;
    bool touches;
  };
  Case cases[] = {
      {"turned box, near its corner",
       boxAt({0, 0, 0}, {2, 2, 2}, Quaternion::euler(0, 45, 0)),
       {s2 + 0.09f, 0, 0},
       0.1f,
       true},
      {"turned box, just off its corner",
       boxAt({0, 0, 0}, {2, 2, 2}, Quaternion::euler(0, 45, 0)),
       {s2 + 0.11f, 0, 0},
       0.1f,
       false},
      {"turned box, where the unturned one reached",
       boxAt({0, 0, 0}, {2, 2, 2}, Quaternion::euler(0, 45, 0)),
       {1.05f, 0, 1.05f},
       0.1f,
       false},
      {"scaled box, at its stretched face",
       boxAt({0, 0, 0}, {1, 1, 1}, Quaternion::identity(), {4, 1, 1}),
       {2.1f, 0, 0},
       0.1f,
       true},
      {"scaled box, past it",
       boxAt({0, 0, 0}, {1, 1, 1}, Quaternion::identity(), {4, 1, 1}),
       {2.11f, 0, 0},
       0.1f,
       false},
      {"scaled sphere takes the largest axis",
       [](Scene& s) {
         // The scale of 3 on y grows the radius to 1.5 in all directions, so a centre 1.6 out
         // along the unscaled z axis is still within 0.1 of the surface. The scale comes after the
         // collider was attached and depends on the sync in the loop.
         addSphere(s, "sphere", {0, 0, 0}, 0.5f)->transform()->setLocalScale({1, 3, 1});
       },
       {0, 0, 1.6f},
       0.1f,
       true},
      {"lying capsule along x",
       [](Scene& s) {
         // The height of 4 runs along x with the caps included, so the ends lie at x = -2 and 2. A
         // 0.1 sphere at 2.09 reaches in to 1.99; at 2.11 it stops at 2.01.
         addCapsule(s, "capsule", {0, 0, 0}, 0.5f, 4, CapsuleCollider::XAxis);
       },
       {2.09f, 0, 0},
       0.1f,
       true},
      {"lying capsule, past its end",
       [](Scene& s) {
         addCapsule(s, "capsule", {0, 0, 0}, 0.5f, 4, CapsuleCollider::XAxis);
       },
       {2.11f, 0, 0},
       0.1f,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    c.build(scene);
    Physics::syncTransforms();  // builders may scale after the collider joined
    EXPECT_EQ(Physics::overlapSphere(c.centre, c.radius).size(), c.touches ? 1u : 0u);
  }
}

// A layer is selected when its bit is set in the mask. The value 8 is 1 << 3, so it picks layer 3
// and leaves layer 8 out. Layer 31 uses the sign bit, which makes its mask a negative int, so a
// test such as mask > 0 would wrongly drop it. The default raycast mask leaves out layer 2.
TEST_F(QueryTest, MasksSelectLayersAsTheyAreBitsNotIndices) {
  struct Case {
    int layer;
    int mask;
    bool hit;
  };
  Case cases[] = {
      {0, Physics::defaultRaycastLayers, true},
      {2, Physics::defaultRaycastLayers, false},
      {2, Physics::allLayers, true},
      {8, 1 << 8, true},
      {8, 8, false},  // the index passed as a mask selects layer 3
      {3, 8, true},
      {31, 1 << 31, true},
      {8, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "layer " << c.layer << " mask " << c.mask);
    Scene scene;
    addSphere(scene, "s", {0, 0, 5}, 1, c.layer);
    RaycastHit hit;
    EXPECT_EQ(Physics::raycast({0, 0, 0}, Vector3::forward(), hit, 100, c.mask), c.hit);
    EXPECT_EQ(Physics::sphereCastAll({0, 0, 0}, 0.5f, Vector3::forward(), 100, c.mask).size(),
              c.hit ? 1u : 0u);
    EXPECT_EQ(Physics::overlapSphere({0, 0, 5}, 0.1f, c.mask).size(), c.hit ? 1u : 0u);
  }
  Scene scene;
  // Layer 2 is skipped by the default raycast mask, as the table shows, yet an overlap called
  // without a mask finds it. The two kinds of query have different defaults.
  addSphere(scene, "ignored", {0, 0, 0}, 1, 2);
  EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 0.1f).size(), 1u) << "overlaps see every layer by default";
  EXPECT_EQ(LayerMask::nameToLayer("Ignore Raycast"), 2);
  // An unknown layer name adds no bit and does not spoil the names beside it.
  EXPECT_EQ(LayerMask::getMask({"Default", "Water", "no such layer"}), (1 << 0) | (1 << 4));
}

// Each action is followed directly by the queries, with no sync or step between. Enabling,
// activation and flushed destruction must therefore take effect at once, unlike a moved transform.
TEST_F(QueryTest, DisabledInactiveAndRemovedCollidersAreInvisible) {
  struct Case {
    const char* name;
    std::function<void(Scene&, Collider*)> act;
    bool visible;
  };
  Case cases[] = {
      {"as made", [](Scene&, Collider*) {}, true},
      {"collider disabled", [](Scene&, Collider* c) { c->setEnabled(false); }, false},
      {"disabled and enabled again", [](Scene&, Collider* c) { c->setEnabled(false), c->setEnabled(true); },
       true},
      {"object inactive", [](Scene&, Collider* c) { c->gameObject()->setActive(false); }, false},
      {"parent inactive",
       [](Scene& s, Collider* c) {
         GameObject* p = s.createObject("parent");
         // The collider's own object stays active itself; only its parent is switched off. This
         // checks that physics follows the state inherited through the hierarchy.
         c->transform()->setParent(p->transform());
         p->setActive(false);
       },
       false},
      {"reactivated",
       [](Scene&, Collider* c) { c->gameObject()->setActive(false), c->gameObject()->setActive(true); },
       true},
      {"destroy asked, not yet flushed", [](Scene& s, Collider* c) { s.destroy(c->gameObject()); }, true},
      {"object destroyed", [](Scene& s, Collider* c) { s.destroy(c->gameObject()), s.flushDestroyed(); },
       false},
      {"component destroyed", [](Scene& s, Collider* c) { s.destroy(c), s.flushDestroyed(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    MeshCollider* col = addMesh(scene, "chunk", quadMesh(-1, -1, 1, 1));
    // A destroy call only asks for removal: the collider keeps answering until flushDestroyed
    // runs. In the actions joined by commas the left call completes first, so each flush sees the
    // request made just before it.
    c.act(scene, col);
    RaycastHit hit;
    EXPECT_EQ(Physics::raycast({0, 5, 0}, Vector3::down(), hit), c.visible);
    EXPECT_EQ(Physics::sphereCastAll({0, 1, 0}, 0.5f, Vector3::right(), 0).size(), c.visible ? 1u : 0u);
    EXPECT_EQ(Physics::overlapSphere({0, 1, 0}, 0.5f).size(), c.visible ? 1u : 0u);
  }
}

// The decision has two levels: an explicit argument on the call wins, and a call without one
// follows the world's setting.
TEST_F(QueryTest, TriggersAreHitUnlessTheCallOrTheWorldSaysNo) {
  Scene scene;
  addSphere(scene, "trigger", {0, 0, 5}, 1)->setIsTrigger(true);
  using Q = QueryTriggerInteraction;
  EXPECT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward()));
  EXPECT_FALSE(
      Physics::raycast({0, 0, 0}, Vector3::forward(), 100, Physics::defaultRaycastLayers, Q::Ignore));
  // From here on, calls that say nothing about triggers skip them. The last check passes Collide
  // and still finds the sphere, so the argument overrides the world in this direction as well.
  Physics::setQueriesHitTriggers(false);
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vector3::forward()));
  EXPECT_TRUE(Physics::sphereCastAll({0, 0, 5}, 0.1f, Vector3::up(), 0).empty());
  EXPECT_EQ(Physics::overlapSphere({0, 0, 5}, 0.1f, Physics::allLayers, Q::Collide).size(), 1u);
}

// The quad covers the unit square, so a hit's x and z are also its first uv. The points fall on
// both sides of the diagonal from (0, 0) to (1, 1), which makes both triangles take part in the
// blending. At (0.8, 0.1) the second set gives 0.8 * 0.5 + 0.25 = 0.65 and 0.1 * 0.5 + 0.25 = 0.3.
TEST_F(QueryTest, LightmapCoordinateBlendsTheSecondUvSetElseTheFirst) {
  struct Case {
    Vector2 at;  // x-z of the downward ray
    Vector2 uv;  // expected first set; the second is uv * 0.5 + 0.25
  };
  Case cases[] = {
      {{0, 0}, {0, 0}},
      {{0, 1}, {0, 1}},
      {{1, 1}, {1, 1}},
      {{1, 0}, {1, 0}},
      {{0.5f, 0.5f}, {0.5f, 0.5f}},
      {{0.25f, 0.75f}, {0.25f, 0.75f}},
      {{0.8f, 0.1f}, {0.8f, 0.1f}},
  };
  for (bool withUv2 : {true, false}) {
    Scene scene;
    addMesh(scene, "canvas", quadMesh(0, 0, 1, 1, 1, withUv2));
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "at " << c.at << (withUv2 ? " with uv2" : " without uv2"));
      RaycastHit hit;
      ASSERT_TRUE(Physics::raycast({c.at.x, 3, c.at.y}, Vector3::down(), hit));
      // Without a second set the lightmap coordinate falls back to the first one, while
      // textureCoord is the first set in both runs.
      Vector2 want = withUv2 ? c.uv * 0.5f + Vector2{0.25f, 0.25f} : c.uv;
      EXPECT_NEAR(hit.lightmapCoord.x, want.x, 1e-5f);
      EXPECT_NEAR(hit.lightmapCoord.y, want.y, 1e-5f);
      EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-5f);
      EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-5f);
      EXPECT_GE(hit.triangleIndex, 0);
    }
  }
  Scene scene;
  addBox(scene, "box", {0, 0, 0}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 3, 0}, Vector3::down(), hit));
  EXPECT_TRUE(hit.lightmapCoord.equals({0, 0})) << "only mesh colliders carry texture coordinates";
  // Index 0 is a real triangle, so -1 is what tells a hit on another collider kind apart from one
  // on a mesh.
  EXPECT_EQ(hit.triangleIndex, -1);
}

// Lists are ordered by creation and not by distance: "near" is the closest but was made last, so
// it comes third. Code that wants the closest hit must use the single call or search the list;
// taking the first element would give "part".
TEST_F(QueryTest, HitTransformIsTheCarryingBodysAndResultsComeInCreationOrder) {
  Scene scene;
  GameObject* animal = scene.createObject("animal");
  animal->addComponent<Rigidbody>()->setIsKinematic(true);
  GameObject* part = scene.createObject("part", animal->transform());
  part->transform()->setLocalPosition({0, 0, 5});
  // The collider sits on the child while the rigidbody is on the parent. The hit therefore reports
  // the parent's transform and body, and only hit.collider still leads to the part itself.
  part->addComponent<SphereCollider>()->setRadius(1);
  addSphere(scene, "far", {0, 0, 9}, 1);
  addSphere(scene, "near", {0, 0, 2}, 0.5f);

  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward(), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "near");
  auto all = Physics::raycastAll({0, 0, 0}, Vector3::forward());
  EXPECT_EQ(names(all), (std::vector<std::string>{"part", "far", "near"}));
  EXPECT_EQ(all[0].transform, animal->transform());
  EXPECT_EQ(all[0].rigidbody, animal->getComponent<Rigidbody>());
  EXPECT_EQ(names(Physics::sphereCastAll({0, 0, 0}, 0.5f, Vector3::forward())), names(all));
  ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.25f, Vector3::forward(), hit));
  // The near sphere's surface begins at 2 - 0.5 = 1.5, and the swept radius of 0.25 takes off the
  // rest.
  EXPECT_NEAR(hit.distance, 1.25f, 1e-4f);
}

// Physics keeps its own copy of each pose, refreshed by syncTransforms or a fixed step, whereas a
// change of collider shape is seen by the next query.
TEST_F(QueryTest, PosesReachPhysicsAtTheStepWhileSettersApplyAtOnce) {
  Scene scene;
  SphereCollider* s = addSphere(scene, "s", {0, 0, 0}, 1);
  s->transform()->setPosition({10, 0, 0});
  EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 0.1f).size(), 1u) << "the old pose until the next step";
  EXPECT_TRUE(Physics::overlapSphere({10, 0, 0}, 0.1f).empty());
  Physics::syncTransforms();
  EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 0.1f).empty());
  EXPECT_EQ(Physics::overlapSphere({10, 0, 0}, 0.1f).size(), 1u);

  s->setRadius(3);
  // The sphere now reaches from x = 7 to 13, so 12.9 is inside. With the old radius of 1 it would
  // have ended at 11.
  EXPECT_EQ(Physics::overlapSphere({12.9f, 0, 0}, 0.1f).size(), 1u);
  s->transform()->setPosition({20, 0, 0});
  Runtime loop(scene);
  loop.frame(0.02f);  // one fixed step
  EXPECT_EQ(Physics::overlapSphere({20, 0, 0}, 0.1f).size(), 1u);
  EXPECT_TRUE(Physics::overlapSphere({10, 0, 0}, 0.1f).empty());
}

TEST_F(QueryTest, MeshColliderFollowsItsSharedMesh) {
  Scene scene;
  MeshPtr mesh = quadMesh(0, 0, 1, 1);
  MeshCollider* c = addMesh(scene, "chunk", mesh);
  // Drops a ray from height 3 onto the quad at height 1, so it sees front faces only and tells at
  // which x and z the mesh is present.
  auto at = [](float x, float z) { return Physics::raycast({x, 3, z}, Vector3::down()); };
  ASSERT_TRUE(at(0.5f, 0.5f));

  // Another mesh: read at once.
  c->setSharedMesh(quadMesh(5, 5, 6, 6));
  EXPECT_FALSE(at(0.5f, 0.5f));
  EXPECT_TRUE(at(5.5f, 5.5f));

  // The chunk pattern: rebuild the held mesh with new arrays, then hand it over again.
  c->setSharedMesh(mesh);
  mesh->setVertices({{0, 1, 0}, {0, 1, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, 1, 0}});
  // The pointer is the one already held, so the setter must read the mesh again even when nothing
  // seems to change; an early return for an equal pointer would leave the old shape answering. The
  // four new vertices replace four, so the old triangle indices still fit and the quad shrinks to
  // [0, 0.5] in x and z.
  c->setSharedMesh(mesh);
  EXPECT_TRUE(at(0.25f, 0.25f));
  EXPECT_FALSE(at(0.75f, 0.75f)) << "the cut-away part no longer answers";

  // Rebuilt in place without handing over: the next step reads it through its version.
  mesh->setVertices({{3, 1, 3}, {3, 1, 4}, {4, 1, 4}, {4, 1, 3}});
  // The vertices have already moved to [3, 4], but no step has run, so the earlier shape is still
  // the one found.
  EXPECT_TRUE(at(0.25f, 0.25f));
  Runtime loop(scene);
  loop.frame(0.02f);
  EXPECT_FALSE(at(0.25f, 0.25f));
  EXPECT_TRUE(at(3.5f, 3.5f));

  // Emptied: nothing to hit, and no harm.
  mesh->clear();
  c->setSharedMesh(mesh);
  EXPECT_FALSE(at(3.5f, 3.5f));
  c->setSharedMesh(nullptr);
  // The sphere is large and centred where the last quad was, so a leftover triangle would show up
  // here.
  EXPECT_TRUE(Physics::overlapSphere({3.5f, 1, 3.5f}, 5).empty());
}

TEST_F(QueryTest, BadInputGivesNothingRatherThanAFault) {
  Scene scene;
  addSphere(scene, "s", {0, 0, 5}, 1);
  const float nan = std::nanf("");
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vector3::zero(), hit));
  EXPECT_FALSE(Physics::raycast({nan, 0, 0}, Vector3::forward(), hit));
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vector3::forward(), hit, -1));
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vector3::forward(), hit, nan));
  EXPECT_TRUE(Physics::sphereCastAll({0, 0, 0}, 0.5f, Vector3::forward(), -1).empty());
  EXPECT_TRUE(Physics::sphereCastAll({0, 0, 0}, nan, Vector3::forward()).empty());
  // The start sphere at z = 4.5 already overlaps the unit sphere around z = 5, so the one hit
  // comes from the start overlap and not from a sweep.
  EXPECT_EQ(Physics::sphereCastAll({0, 0, 4.5f}, 0.5f, Vector3::zero(), 10).size(), 1u)
      << "no direction: only what the start sphere touches";
  // The sweep then acts like a ray from the origin and meets the sphere ahead. The overlap below
  // treats a negative radius differently: it finds nothing, even with its centre inside the
  // sphere.
  EXPECT_EQ(Physics::sphereCastAll({0, 0, 0}, -1, Vector3::forward(), 10).size(), 1u)
      << "a negative radius is 0";
  EXPECT_TRUE(Physics::overlapSphere({0, 0, 5}, -1).empty());
  EXPECT_TRUE(Physics::overlapSphere({0, 0, 5}, nan).empty());

  // A collider at a non-finite place is out of physics rather than everywhere.
  addSphere(scene, "lost", {nan, 0, 0}, 1);
  EXPECT_EQ(names(Physics::overlapSphere({0, 0, 5}, 100)), (std::vector<std::string>{"s"}));

  // Broken triangle indices: those triangles go, the rest still answer, one warning.
  LogCapture log;
  auto mesh = quadMesh(10, 10, 11, 11);
  // The mesh has four vertices, so the second triple is dropped for its index 99, and the trailing
  // 7 does not complete a triangle. The first and third triples remain and together still cover
  // the quad.
  mesh->setTriangles({0, 1, 2, 0, 2, 99, 0, 2, 3, 7});
  MeshCollider* c = addMesh(scene, "broken", mesh);
  // Handing the same broken mesh over a second time must not repeat the warning, which is why the
  // count below is exactly 1.
  c->setSharedMesh(mesh);
  EXPECT_EQ(log.count("triangle indices"), 1);
  ASSERT_TRUE(Physics::raycast({10.9f, 3, 10.1f}, Vector3::down(), hit));
  // The hit lies on the half where x exceeds z, covered by the triple 0, 2, 3. That is the second
  // triangle kept but the third in the mesh, and the index must stay usable for looking up the
  // mesh's own arrays.
  EXPECT_EQ(hit.triangleIndex, 2) << "numbered as in the mesh";
  EXPECT_TRUE(Physics::raycast({10.1f, 3, 10.9f}, Vector3::down(), hit));
}

TEST_F(QueryTest, FlatCallsWithoutASceneFindNothing) {
  // Static queries act on the current scene, so this precondition must hold first. The other tests
  // keep their scenes as locals, which are gone by the time a test ends.
  ASSERT_EQ(Scene::current(), nullptr);
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vector3::forward()));
  EXPECT_TRUE(Physics::sphereCastAll({0, 0, 0}, 1, Vector3::forward(), 0).empty());
  EXPECT_TRUE(Physics2D::boxCastAll({0, 0}, {1, 1}, 0, {1, 0}, 0).empty());
}

// A ray through the world stops at the sphere in front, while the collider's own raycast ignores
// everything else. It keeps the remaining rules: the distance limit, front faces only, and no
// answer while disabled.
TEST_F(QueryTest, ColliderRaycastSeesThatColliderAlone) {
  Scene scene;
  addSphere(scene, "front", {0.5f, 0.5f, 2}, 0.5f);
  MeshCollider* canvas = addMesh(scene, "canvas", quadMesh(-1, -1, 1, 1, 0));
  canvas->transform()->setPositionAndRotation({0, 0, 5},
                                              Quaternion::euler(-90, 0, 0));  // stood up, facing -z
  // The canvas was turned and moved after its collider was attached, so without this sync physics
  // would still have it lying flat at the origin.
  Physics::syncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0.5f, 0.5f, -10}, Vector3::forward(), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "front");
  ASSERT_TRUE(canvas->raycast(Ray({0.5f, 0.5f, -10}, Vector3::forward()), hit, 100));
  EXPECT_EQ(hit.collider, canvas);
  // Measured from z = -10 to the canvas at z = 5, straight through the sphere.
  EXPECT_NEAR(hit.distance, 15, 1e-4f);
  expectNear(hit.normal, {0, 0, -1});
  EXPECT_GE(hit.triangleIndex, 0);
  EXPECT_FALSE(canvas->raycast(Ray({0.5f, 0.5f, -10}, Vector3::forward()), hit, 5)) << "too short";
  EXPECT_FALSE(canvas->raycast(Ray({0.5f, 0.5f, 10}, Vector3::back()), hit, 100)) << "its back";
  canvas->setEnabled(false);
  EXPECT_FALSE(canvas->raycast(Ray({0.5f, 0.5f, -10}, Vector3::forward()), hit, 100));
}
