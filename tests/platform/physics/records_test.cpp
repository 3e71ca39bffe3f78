// What queries keep of each collider between changes: flags, layer, body and the triangles in
// the shared pool. Sphere overlaps settle whole chunks by their rectangle; these tests make
// sure that shortcut never answers for a mesh that only looks whole, and that the pool keeps
// every chunk's triangles right while chunks are rebuilt, grow, shrink and leave.
#include <cmath>

#include "physicsFixture.h"

using namespace platform;
using namespace test;

namespace {
using Records = PhysicsTest;

// A flat surface at height 1 from an outline, fanned from a point inside it, front faces up.
MeshPtr fanMesh(const std::vector<Vector2>& outline, Vector2 inside) {
  auto m = std::make_shared<Mesh>("fan");
  std::vector<Vector3> v{{inside.x, 1, inside.y}};
  for (Vector2 p : outline) v.push_back({p.x, 1, p.y});
  std::vector<int> t;
  int n = static_cast<int>(outline.size());
  for (int k = 0; k < n; ++k) {
    int a = 1 + k, b = 1 + (k + 1) % n;
    if (Vector3::cross(v[a] - v[0], v[b] - v[0]).y > 0)
      t.insert(t.end(), {0, a, b});
    else
      t.insert(t.end(), {0, b, a});
  }
  m->setVertices(std::move(v));
  m->setTriangles(std::move(t));
  return m;
}

// The unit square at (x0, z0), its sides cut into `perSide` pieces: a whole chunk with as many
// triangles as asked.
std::vector<Vector2> squareOutline(float x0, float z0, int perSide) {
  std::vector<Vector2> o;
  Vector2 corners[4] = {{x0, z0}, {x0 + 1, z0}, {x0 + 1, z0 + 1}, {x0, z0 + 1}};
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < perSide; ++k)
      o.push_back(Vector2::lerp(corners[s], corners[(s + 1) % 4], float(k) / perSide));
  return o;
}

// The unit square at (x0, z0) with a round bite of radius 0.4 out of its far corner, the arc
// in `arc` points.
std::vector<Vector2> bittenOutline(float x0, float z0, int arc) {
  std::vector<Vector2> o{{x0, z0}, {x0 + 1, z0}};
  for (int k = 0; k < arc; ++k) {
    float a = -Mathf::pi * 0.5f - Mathf::pi * 0.5f * float(k) / float(arc - 1);
    o.push_back({x0 + 1 + 0.4f * std::cos(a), z0 + 1 + 0.4f * std::sin(a)});
  }
  o.push_back({x0, z0 + 1});
  return o;
}

MeshPtr triangles(const std::vector<Vector3>& corners) {
  auto m = std::make_shared<Mesh>("soup");
  std::vector<int> t;
  for (int i = 0; i < static_cast<int>(corners.size()); ++i) t.push_back(i);
  m->setVertices(corners);
  m->setTriangles(std::move(t));
  return m;
}

// Every sphere form the cutter and the game use, indexed and testing every collider: they
// must agree, and say whether the sphere touches.
void expectTouch(PhysicsWorld& w, Vector3 c, float r, bool touches) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexed" : "every collider");
    w.setUseSpatialIndex(indexed);
    EXPECT_EQ(w.sphereCastAll(c, r, Vector3::right(), 0).size(), touches ? 1u : 0u);
    EXPECT_EQ(w.sphereCastAll(c, r, Vector3::zero(), 5).size(), touches ? 1u : 0u);
    EXPECT_EQ(w.overlapSphere(c, r).size(), touches ? 1u : 0u);
    EXPECT_EQ(w.checkSphere(c, r), touches);
  }
  w.setUseSpatialIndex(true);
}
}  // namespace

TEST_F(Records, ChunksThatOnlyLookWholeAnswerByTheirTriangles) {
  const float s = std::sqrt(0.5f);
  struct Case {
    const char* name;
    MeshPtr mesh;
    Vector3 centre;
    float radius;
    bool touches;
  };
  Case cases[] = {
      // A whole chunk: exact at its corners and above its face.
      {"whole, reaching the corner",
       fanMesh(squareOutline(0, 0, 1), {0.4f, 0.4f}),
       {1.3f, 1, 1.3f},
       0.3f / s * 1.0001f,
       true},
      {"whole, short of the corner",
       fanMesh(squareOutline(0, 0, 1), {0.4f, 0.4f}),
       {1.3f, 1, 1.3f},
       0.3f / s * 0.999f,
       false},
      {"whole, resting on the face",
       fanMesh(squareOutline(0, 0, 3), {0.5f, 0.5f}),
       {0.5f, 1.25f, 0.5f},
       0.25f,
       true},
      {"whole, just above the face",
       fanMesh(squareOutline(0, 0, 3), {0.5f, 0.5f}),
       {0.5f, 1.2502f, 0.5f},
       0.25f,
       false},
      // Inside the bounds but in the bite, and touching the bite's rim.
      {"bitten, in the bite", fanMesh(bittenOutline(0, 0, 27), {0.4f, 0.4f}), {0.95f, 1, 0.95f}, 0.1f, false},
      {"bitten, at the rim", fanMesh(bittenOutline(0, 0, 27), {0.4f, 0.4f}), {0.95f, 1, 0.95f}, 0.4f, true},
      // Two copies of the lower half: the right area and bounds, but the upper half is bare.
      {"half doubled",
       triangles({{0, 1, 0}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1}, {1, 1, 0}}),
       {0.15f, 1, 0.85f},
       0.1f,
       false},
      // A ramp: its bounds are a box, and the sphere sits in the empty part under the ramp.
      {"tilted",
       triangles({{0, 1, 0}, {0, 1, 1}, {1, 2, 1}, {0, 1, 0}, {1, 2, 1}, {1, 2, 0}}),
       {0.9f, 1.05f, 0.5f},
       0.1f,
       false},
      // The same, with one copy turned over: its edges cancel the other's.
      {"half doubled, one turned",
       triangles({{0, 1, 0}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}}),
       {0.15f, 1, 0.85f},
       0.1f,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    addMesh(scene, "chunk", c.mesh);
    expectTouch(scene.system<PhysicsWorld>(), c.centre, c.radius, c.touches);
  }
}

TEST_F(Records, QueriesSeeFlagsLayersAndBodiesChangedAfterJoining) {
  Scene scene;
  GameObject* holder = scene.createObject("holder");
  MeshCollider* chunk = addMesh(scene, "chunk", quadMesh(0, 0, 1, 1), 8);
  chunk->transform()->setParent(holder->transform());
  Physics::syncTransforms();
  auto found = [&](QueryTriggerInteraction q, int mask = 1 << 8) {
    return Physics::sphereCastAll({0.5f, 1, 0.5f}, 0.2f, Vector3::right(), 0, mask, q).size();
  };
  using Q = QueryTriggerInteraction;
  ASSERT_EQ(found(Q::Ignore), 1u);
  chunk->setIsTrigger(true);
  EXPECT_EQ(found(Q::Ignore), 0u) << "a trigger now";
  EXPECT_EQ(found(Q::Collide), 1u);
  chunk->setIsTrigger(false);
  EXPECT_EQ(found(Q::Ignore), 1u);

  chunk->gameObject()->setLayer(9);
  EXPECT_EQ(found(Q::UseGlobal), 0u) << "the layer counts at once, without a step";
  EXPECT_EQ(found(Q::UseGlobal, 1 << 9), 1u);
  EXPECT_EQ(Physics::overlapSphere({0.5f, 1, 0.5f}, 0.2f, 1 << 8).size(), 0u);
  EXPECT_FALSE(Physics::checkSphere({0.5f, 1, 0.5f}, 0.2f, 1 << 8));
  chunk->gameObject()->setLayer(8);

  auto* body = holder->addComponent<Rigidbody>();
  body->setIsKinematic(true);
  auto hits = Physics::sphereCastAll({0.5f, 1, 0.5f}, 0.2f, Vector3::right(), 0, 1 << 8);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].rigidbody, body);
  EXPECT_EQ(hits[0].transform, holder->transform());
  EXPECT_EQ(hits[0].collider, chunk);
  expectNear(hits[0].normal, Vector3::left());
}

// The layer a query filters by is the copy kept beside the shapes; every way an object's layer
// can change while it has colliders must reach that copy before the next query, also for
// colliders that were out of the world meanwhile and for every collider of the object.
TEST_F(Records, ALayerChangedAfterJoiningCountsAtTheNextQuery) {
  struct Case {
    const char* name;
    int to;          // asked for
    int becomes;     // what the object keeps
    int outOfWorld;  // 0: stays in; 1: collider disabled meanwhile; 2: object inactive meanwhile
  };
  const Case cases[] = {
      {"in the world", 9, 9, 0},
      {"collider disabled meanwhile", 9, 9, 1},
      {"object inactive meanwhile", 9, 9, 2},
      {"beyond the last layer", 40, 31, 0},
      {"below the first layer", -3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    MeshCollider* chunk = addMesh(scene, "chunk", quadMesh(0, 0, 1, 1), 8);
    // A second collider on the same object: both must follow.
    auto* ball = chunk->gameObject()->addComponent<SphereCollider>();
    ball->setRadius(0.3f);
    ball->setCenter({0.5f, 1, 0.5f});
    PhysicsWorld& w = scene.system<PhysicsWorld>();
    // Small and large spheres: the chunk settled by its rectangle, and held whole.
    auto count = [&](float radius, int mask) {
      std::size_t n[2];
      for (int indexed = 0; indexed < 2; ++indexed) {
        w.setUseSpatialIndex(indexed == 1);
        n[indexed] = w.sphereCastAll({0.5f, 1, 0.5f}, radius, Vector3::right(), 0, mask).size();
        EXPECT_EQ(w.overlapSphere({0.5f, 1, 0.5f}, radius, mask).size(), n[indexed]);
        EXPECT_EQ(w.checkSphere({0.5f, 1, 0.5f}, radius, mask), n[indexed] > 0);
      }
      w.setUseSpatialIndex(true);
      EXPECT_EQ(n[0], n[1]) << "indexed and every-collider answers differ";
      return n[1];
    };
    ASSERT_EQ(count(0.2f, 1 << 8), 2u);

    if (c.outOfWorld == 1) ball->setEnabled(false), chunk->setEnabled(false);
    if (c.outOfWorld == 2) chunk->gameObject()->setActive(false);
    chunk->gameObject()->setLayer(c.to);
    if (c.outOfWorld == 1) ball->setEnabled(true), chunk->setEnabled(true);
    if (c.outOfWorld == 2) chunk->gameObject()->setActive(true);
    ASSERT_EQ(chunk->gameObject()->layer(), c.becomes);

    for (float radius : {0.2f, 3.0f}) {
      SCOPED_TRACE(radius);
      EXPECT_EQ(count(radius, 1 << 8), 0u) << "the old layer no longer matches";
      EXPECT_EQ(count(radius, 1 << c.becomes), 2u);
    }
    RaycastHit hit;
    EXPECT_TRUE(w.raycast({0.5f, 5, 0.5f}, Vector3::down(), hit, 10, 1 << c.becomes));
    EXPECT_FALSE(w.raycast({0.5f, 5, 0.5f}, Vector3::down(), hit, 10, 1 << 8));
  }
}

TEST_F(Records, PooledTrianglesStayRightAsChunksAreRebuiltGrowShrinkAndLeave) {
  // Chunks change between whole squares of varied triangle counts and bitten ones of varied
  // arcs, so their triangles keep outgrowing their place in the pool, which must then be
  // squeezed; some chunks leave and come back. After each round every chunk must answer as
  // its current shape says.
  constexpr int kSide = 12;
  Scene scene;
  std::vector<MeshCollider*> chunks;
  std::vector<MeshPtr> meshes;
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      meshes.push_back(fanMesh(squareOutline(float(i), float(j), 1), {i + 0.4f, j + 0.4f}));
      chunks.push_back(addMesh(scene, "c", meshes.back(), 8));
    }
  PhysicsWorld& w = scene.system<PhysicsWorld>();
  Rng rng(5);
  std::vector<bool> bitten(chunks.size()), gone(chunks.size());
  for (int round = 0; round < 30; ++round) {
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      float x = float(k / kSide), z = float(k % kSide);
      bitten[k] = rng.range(0, 2) == 1;
      MeshPtr next = bitten[k] ? fanMesh(bittenOutline(x, z, rng.range(3, 60)), {x + 0.4f, z + 0.4f})
                               : fanMesh(squareOutline(x, z, rng.range(1, 16)), {x + 0.4f, z + 0.4f});
      // Rebuilt in place (followed at the step) or handed over (read at once).
      if (k % 2) {
        meshes[k]->setVertices(next->vertices());
        meshes[k]->setTriangles(next->triangles());
      } else {
        chunks[k]->setSharedMesh(next);
        meshes[k] = next;
      }
      if (k % 7 == static_cast<std::size_t>(round % 7)) {
        gone[k] = !gone[k];
        chunks[k]->setEnabled(!gone[k]);
      }
    }
    Physics::syncTransforms();
    SCOPED_TRACE(::testing::Message() << "round " << round);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      float x = float(k / kSide), z = float(k % kSide);
      // The middle of the chunk, and the middle of where a bite is taken.
      auto middle = w.sphereCastAll({x + 0.5f, 1, z + 0.3f}, 0.05f, Vector3::right(), 0, 1 << 8);
      auto inBite = w.sphereCastAll({x + 0.9f, 1, z + 0.9f}, 0.05f, Vector3::right(), 0, 1 << 8);
      ASSERT_EQ(middle.size(), gone[k] ? 0u : 1u) << "chunk " << k;
      if (!gone[k]) {
        ASSERT_EQ(middle[0].collider, chunks[k]);
      }
      ASSERT_EQ(inBite.size(), gone[k] || bitten[k] ? 0u : 1u) << "chunk " << k;
      RaycastHit hit;
      ASSERT_EQ(Physics::raycast({x + 0.9f, 3, z + 0.9f}, Vector3::down(), hit, 5, 1 << 8),
                !gone[k] && !bitten[k]);
    }
  }
}
