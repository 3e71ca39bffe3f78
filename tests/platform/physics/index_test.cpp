// The x-z grid: queries stay local, agree with testing every collider, and follow changes.
#include <cmath>

#include "physicsFixture.h"

using namespace platform;
using namespace test;

namespace {
using Index = PhysicsTest;

// A field of unit chunks at height 1 on layer 8, side x side of them.
std::vector<MeshCollider*> field(Scene& s, int side) {
  // Chunk (i, j) lands at index i * side + j, covers [i, i + 1] x [j, j + 1] and is named from the
  // same two numbers. The tests look chunks up by both.
  std::vector<MeshCollider*> out;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      char name[32];
      std::snprintf(name, sizeof name, "c%d_%d", i, j);
      out.push_back(addMesh(s, name, quadMesh(float(i), float(j), float(i + 1), float(j + 1)), 8));
    }
  return out;
}

// What a query found, in a form two runs can be compared by.
std::vector<std::string> describe(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> r;
  char buf[64];
  for (auto& h : hits) {
    // Four decimals hide tiny rounding differences in distance. The order of the hits is kept, so
    // two runs must also agree on that.
    std::snprintf(buf, sizeof buf, ":%.4f", h.distance);
    r.push_back(h.collider->gameObject()->name + buf);
  }
  return r;
}
}  // namespace

TEST_F(Index, SmallQueriesAmongTenThousandChunksTouchOnlyTheirNeighbours) {
  Scene scene;
  field(scene, 100);
  PhysicsWorld& w = scene.system<PhysicsWorld>();
  ASSERT_EQ(w.colliderCount(), 10000);
  // A sweep of length 0 is an overlap test at the start point. The mask 1 << 8 lets through only
  // the field's layer.
  auto hits = Physics::sphereCastAll({50.5f, 1, 50.5f}, 0.12f, Vector3::right(), 0, 1 << 8);
  EXPECT_EQ(names(hits), (std::vector<std::string>{"c50_50"}));
  // The right hit alone would also come from testing all 10000 chunks. This bound is what shows
  // that the grid narrowed the search.
  EXPECT_LE(w.lastQueryStats().candidates, 16);
  hits = Physics::sphereCastAll({50, 1, 50}, 0.12f, Vector3::right(), 0, 1 << 8);
  EXPECT_EQ(hits.size(), 4u) << "a chunk corner touches four chunks";
  EXPECT_LE(w.lastQueryStats().candidates, 16);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({20.5f, 50, 70.5f}, Vector3::down(), hit, 100, 1 << 8));
  EXPECT_EQ(hit.collider->gameObject()->name, "c20_70");
  EXPECT_LE(w.lastQueryStats().candidates, 16);
  // A long ray across the field visits a band of cells, not the whole field.
  auto across =
      Physics::raycastAll({-5.3f, 1.5f, 30.5f}, {1, -0.01f, 0}, 1000, 1 << 8);  // meets y = 1 at x 44.7
  // The ray starts 0.5 above the surface and falls 0.01 per unit, so it crosses y = 1 after 50
  // units, at x = -5.3 + 50 = 44.7.
  ASSERT_EQ(across.size(), 1u);
  EXPECT_LE(w.lastQueryStats().candidates, 600);
  // A chunk counts if its nearest corner is within 3. In each quarter, offset (2, 2) is 2.83 away
  // and in, (3, 0) and (0, 3) are exactly 3 and in, and (3, 1) is 3.16 and out. That makes 9 + 2 =
  // 11 per quarter, 44 in all.
  hits = Physics::sphereCastAll({50, 1, 50}, 3, Vector3::right(), 0, 1 << 8);
  EXPECT_EQ(hits.size(), 44u)
      << "the 6 x 6 around the corner, and two more on each side touching at exactly 3";
  EXPECT_LE(w.lastQueryStats().candidates, 100);
}

TEST_F(Index, AgreesWithTestingEveryColliderThroughChanges) {
  Scene scene;
  // Fixed seeds make a failing query number point to the same case on every run.
  Rng rng(7);
  std::vector<Collider*> all;
  for (int i = 0; i < 400; ++i) {
    Vector3 p{rng.range(-20.0f, 20.0f), rng.range(-1.0f, 3.0f), rng.range(-20.0f, 20.0f)};
    char name[16];
    std::snprintf(name, sizeof name, "k%d", i);
    switch (i % 4) {
      case 0:
        all.push_back(addSphere(scene, name, p, rng.range(0.1f, 2.0f)));
        break;
      case 1:
        all.push_back(addBox(scene, name, p,
                             {rng.range(0.2f, 3.0f), rng.range(0.2f, 3.0f), rng.range(0.2f, 3.0f)},
                             Quaternion::euler(rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f), 0)));
        break;
      case 2:
        all.push_back(addCapsule(scene, name, p, rng.range(0.1f, 1.0f), rng.range(0.5f, 4.0f), i % 3));
        break;
      default:
        all.push_back(addMesh(scene, name, quadMesh(p.x, p.z, p.x + rng.range(0.1f, 2.0f), p.z + 1, p.y)));
    }
    // Kinds repeat every 4 and layers every 5, so every kind of collider occurs on every layer.
    all.back()->gameObject()->setLayer(i % 5);
  }
  PhysicsWorld& w = scene.system<PhysicsWorld>();
  auto compare = [&](const char* when) {
    SCOPED_TRACE(when);
    // The queries have their own generator, so each call asks the same 150 questions and takes
    // nothing from the sequence that places and moves the colliders.
    Rng q(11);
    for (int i = 0; i < 150; ++i) {
      Vector3 o{q.range(-25.0f, 25.0f), q.range(-2.0f, 5.0f), q.range(-25.0f, 25.0f)};
      Vector3 d = q.onUnitSphere();
      float r = q.range(0.0f, 3.0f);
      // Every third query has length 0, so the start-overlap case is compared along with real
      // sweeps.
      float dist = i % 3 == 0 ? 0.0f : q.range(0.0f, 40.0f);
      int mask = i % 7 == 0 ? (1 << 2) | (1 << 3) : Physics::allLayers;
      std::vector<std::string> got[2];
      // The first pass, without the index, is the reference. The indexed pass must give the same
      // names, distances and order.
      for (int indexed = 0; indexed < 2; ++indexed) {
        w.setUseSpatialIndex(indexed == 1);
        auto& g = got[indexed];
        for (auto& s : describe(w.sphereCastAll(o, r, d, dist, mask))) g.push_back("sweep " + s);
        for (auto& s : describe(w.raycastAll(o, d, dist, mask))) g.push_back("rays " + s);
        RaycastHit h;
        if (w.raycast(o, d, h, i % 2 ? dist : PhysicsWorld::infinity, mask))
          g.push_back("ray " + describe({h})[0]);
        if (w.sphereCast(o, r, d, h, i % 2 ? dist : PhysicsWorld::infinity, mask))
          g.push_back("cast " + describe({h})[0]);
        for (auto* c : w.overlapSphere(o, r, mask)) g.push_back("overlap " + c->gameObject()->name);
      }
      ASSERT_EQ(got[1], got[0]) << "query " << i;
    }
    w.setUseSpatialIndex(true);
  };
  compare("as built");
  // Move, turn, resize, disable and reshape a share of them, then compare again.
  for (int i = 0; i < 400; i += 3) {
    Collider* c = all[i];
    c->transform()->setPosition(c->transform()->position() +
                                Vector3{rng.range(-8.0f, 8.0f), 0, rng.range(-8.0f, 8.0f)});
    if (auto* m = dynamic_cast<MeshCollider*>(c)) {
      Vector3 p = m->transform()->position();
      // The new strip is 6 wide and 0.5 deep, so the collider's extent changes as well as its
      // place.
      m->setSharedMesh(quadMesh(p.x - 3, p.z, p.x + 3, p.z + 0.5f));
    }
    if (i % 9 == 0) c->setEnabled(false);
  }
  // No Runtime steps this scene, so the moves have to be brought into the index by hand before
  // comparing.
  Physics::syncTransforms();
  compare("after changes");
  // The cells are resized while colliders are already indexed, so these must be filed again. Cell
  // size may change the cost of a query but never its answer.
  w.setCellSize(4);
  compare("with larger cells");
}

TEST_F(Index, ChunksReindexWhenTheirMeshChangesWithoutARebuild) {
  Scene scene;
  auto chunks = field(scene, 20);
  PhysicsWorld& w = scene.system<PhysicsWorld>();
  MeshCollider* c = chunks[5 * 20 + 5];  // over [5, 6] x [5, 6]
  // Cut the chunk down to its lower-left quarter, as the cutter's rebuild does.
  MeshPtr m = c->sharedMesh();
  // There are still four vertices, so the existing triangles stay valid.
  m->setVertices({{5, 1, 5}, {5, 1, 5.5f}, {5.5f, 1, 5.5f}, {5.5f, 1, 5}});
  // Handing over the same mesh again updates the collider at once, with no step or sync before the
  // queries.
  c->setSharedMesh(m);
  // The probe is 0.3 past the new corner at (5.5, 5.5) on both axes, about 0.42 away, so a radius
  // of 0.12 misses. The old full chunk would have been hit.
  EXPECT_TRUE(Physics::sphereCastAll({5.8f, 1, 5.8f}, 0.12f, Vector3::right(), 0, 1 << 8).empty());
  EXPECT_EQ(Physics::sphereCastAll({5.2f, 1, 5.2f}, 0.12f, Vector3::right(), 0, 1 << 8).size(), 1u);
  // A piece far from the chunk's first place is found there, and no longer where it was.
  c->setSharedMesh(quadMesh(25.2f, 3.2f, 25.4f, 3.4f));
  // The field ends at x = 20, so this place had no chunk when the field was built.
  auto hits = Physics::sphereCastAll({25.3f, 1, 3.3f}, 0.05f, Vector3::right(), 0, 1 << 8);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider, c);
  EXPECT_LE(w.lastQueryStats().candidates, 16);
  EXPECT_TRUE(Physics::overlapSphere({5.25f, 1, 5.25f}, 0.1f, 1 << 8).empty());
  // A deactivated chunk leaves the index; the rest are untouched.
  chunks[0]->gameObject()->setActive(false);
  EXPECT_TRUE(Physics::overlapSphere({0.5f, 1, 0.5f}, 0.1f, 1 << 8).empty());
  // Only the deactivated chunk is gone from the 400. The one that moved still counts once.
  EXPECT_EQ(w.colliderCount(), 399);
}

TEST_F(Index, OversizeAndFarAwayCollidersAreStillFound) {
  Scene scene;
  field(scene, 10);
  addMesh(scene, "ground", quadMesh(-500, -500, 500, 500, 0), 0);
  addSphere(scene, "far", {5000, 0, -3000}, 1);
  RaycastHit hit;
  // This is far outside the field, over a collider that spans 1000 units each way. Large colliders
  // must be found anywhere along their extent, not just near their centre.
  ASSERT_TRUE(Physics::raycast({300, 10, 300}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "ground");
  ASSERT_TRUE(Physics::raycast({5000, 10, -3000}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "far");
  // Mask 1 is layer 0 alone, which leaves out the field. The ray runs within the ground's own
  // plane at y = 0, and that must not count as a hit ahead of the sphere some 5831 units away.
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, Vector3{5000, 0, -3000}.normalized(), hit, Physics::infinity, 1));
  EXPECT_EQ(hit.collider->gameObject()->name, "far");
  // The sphere's lowest point just touches the ground at y = 0, which counts. Chunk c4_4 is 0.4
  // above the centre. Its neighbours are also 0.5 to the side, about 0.64 away, and so out of
  // reach.
  EXPECT_EQ(names(Physics::overlapSphere({4.5f, 0.6f, 4.5f}, 0.6f)),
            (std::vector<std::string>{"c4_4", "ground"}));
}
