// Physics brings colliders up to date from its change journal at each step: whatever changes
// between two steps (a move of an ancestor, a mesh rebuilt twice in place, an object switched
// off and on, a destroy) must be what the queries after the next step see, and the journal must
// be empty after it.
#include <algorithm>
#include <cmath>
#include <functional>

#include "physicsFixture.h"

using namespace platform;
using test::PhysicsTest;

namespace {

// A flat n-gon at height y around (cx, cz), front faces up, as a field chunk's surface.
void fillPolygon(Mesh& m, int n, float cx, float cz, float radius, float y = 1) {
  m.rebuild([&](Mesh::Channels& c) {
    c.vertices.clear();
    c.triangles.clear();
    for (int i = 0; i < n; ++i) {
      float a = 2.0f * Mathf::pi * static_cast<float>(i) / static_cast<float>(n);
      c.vertices.push_back({cx + radius * std::cos(a), y, cz + radius * std::sin(a)});
    }
    for (int i = 1; i + 1 < n; ++i) {
      Vector3 ab = c.vertices[i] - c.vertices[0], ac = c.vertices[i + 1] - c.vertices[0];
      bool up = Vector3::cross(ab, ac).y > 0;
      c.triangles.insert(c.triangles.end(), {0, up ? i : i + 1, up ? i + 1 : i});
    }
  });
}

MeshPtr polygon(int n, float cx, float cz, float radius, float y = 1) {
  auto m = std::make_shared<Mesh>("chunk");
  fillPolygon(*m, n, cx, cz, radius, y);
  return m;
}

bool inTriangleXZ(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
  auto side = [](Vector3 u, Vector3 v, Vector3 q) {
    return (v.x - u.x) * (q.z - u.z) - (v.z - u.z) * (q.x - u.x);
  };
  float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
  return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

// Chunks under a field parent, each with a stone on a child: every collider a mesh.
struct World {
  Scene scene;
  PhysicsWorld& physics = scene.system<PhysicsWorld>();
  GameObject* field = scene.createObject("field");
  std::vector<GameObject*> chunks;
  World() {
    for (int i = 0; i < 6; ++i) {
      GameObject* c = scene.createObject("chunk" + std::to_string(i), field->transform());
      c->addComponent<MeshCollider>()->setSharedMesh(polygon(4, static_cast<float>(i) + 0.5f, 0.5f, 0.6f));
      GameObject* stone = scene.createObject("stone" + std::to_string(i), c->transform());
      stone->addComponent<MeshCollider>()->setSharedMesh(
          polygon(5, static_cast<float>(i) + 0.5f, 0.5f, 0.2f, 2));
      chunks.push_back(c);
    }
  }
  MeshCollider* collider(int i) { return chunks[i]->getComponent<MeshCollider>(); }
  // What a downward ray at each probe should meet, worked out from the meshes and transforms.
  std::vector<std::vector<Collider*>> expected() {
    std::vector<std::vector<Collider*>> out;
    for (Vector3 p : probes()) {
      std::vector<Collider*> hit;
      for (MeshCollider* c : scene.findObjectsOfType<MeshCollider>()) {
        if (!c->enabled() || !c->sharedMesh()) continue;
        const Matrix4x4& m = c->transform()->localToWorldMatrix();
        const auto& v = c->sharedMesh()->vertices();
        const auto& t = c->sharedMesh()->triangles();
        for (std::size_t k = 0; k + 2 < t.size(); k += 3)
          if (inTriangleXZ(p, m.multiplyPoint3x4(v[t[k]]), m.multiplyPoint3x4(v[t[k + 1]]),
                           m.multiplyPoint3x4(v[t[k + 2]]))) {
            hit.push_back(c);
            break;
          }
      }
      std::sort(hit.begin(), hit.end());
      out.push_back(hit);
    }
    return out;
  }
  std::vector<std::vector<Collider*>> queried() {
    std::vector<std::vector<Collider*>> out;
    for (Vector3 p : probes()) {
      std::vector<Collider*> hit;
      for (const RaycastHit& h : physics.raycastAll(p, Vector3::down(), 40)) hit.push_back(h.collider);
      std::sort(hit.begin(), hit.end());
      out.push_back(hit);
    }
    return out;
  }
  // Off every edge: steps that no corner of the cases lands on.
  static std::vector<Vector3> probes() {
    std::vector<Vector3> out;
    for (float x = -2.063f; x < 12; x += 0.2371f)
      for (float z = -3.047f; z < 9; z += 0.2413f) out.push_back({x, 20, z});
    return out;
  }
};

}  // namespace

using PhysicsChanges = PhysicsTest;

TEST_F(PhysicsChanges, EveryChangeBetweenTwoStepsIsWhatTheNextQueriesSee) {
  struct Case {
    const char* name;
    std::function<void(World&)> change;
  };
  const std::vector<Case> cases = {
      {"a moved parent moves its children's colliders",
       [](World& w) {
         w.field->transform()->setPosition({3, 0, 2});
         w.field->transform()->setPosition({5, 0, 1});
       }},
      {"a rotated and scaled chunk carries its stone",
       [](World& w) {
         w.chunks[2]->transform()->setLocalRotation(Quaternion::euler(0, 30, 0));
         w.chunks[2]->transform()->setLocalScale({2, 1, 2});
       }},
      {"a mesh rebuilt twice in place is queried as its last state",
       [](World& w) {
         fillPolygon(*w.collider(1)->sharedMesh(), 40, 1.5f, 0.5f, 1.4f);
         fillPolygon(*w.collider(1)->sharedMesh(), 7, 1.5f, 1.5f, 0.9f);
       }},
      {"a mesh emptied and refilled",
       [](World& w) {
         w.collider(3)->sharedMesh()->clear();
         fillPolygon(*w.collider(3)->sharedMesh(), 12, 3.5f, 2.5f, 1.0f);
       }},
      {"another mesh handed over, then changed in place",
       [](World& w) {
         w.collider(0)->setSharedMesh(polygon(4, 0.5f, 4.5f, 0.6f));
         fillPolygon(*w.collider(0)->sharedMesh(), 9, 0.5f, 5.5f, 1.2f);
       }},
      {"an object switched off and on",
       [](World& w) {
         w.chunks[4]->setActive(false);
         w.chunks[4]->setActive(true);
       }},
      {"a parent switched off and on while a child moved",
       [](World& w) {
         w.field->setActive(false);
         w.chunks[5]->transform()->setPosition({0, 0, 4});
         w.field->setActive(true);
       }},
      {"a collider disabled and enabled, its mesh changed meanwhile",
       [](World& w) {
         w.collider(2)->setEnabled(false);
         fillPolygon(*w.collider(2)->sharedMesh(), 9, 2.5f, 2.5f, 1.1f);
         w.collider(2)->setEnabled(true);
       }},
      {"a chunk re-parented under a moved one",
       [](World& w) {
         w.chunks[3]->transform()->setPosition({0, 0, 5});
         w.chunks[4]->transform()->setParent(w.chunks[3]->transform(), false);
       }},
      {"a chunk destroyed after it moved and changed",
       [](World& w) {
         w.chunks[2]->transform()->translate({1, 0, 0});
         fillPolygon(*w.collider(2)->sharedMesh(), 30, 2.5f, 0.5f, 0.5f);
         w.scene.destroy(w.chunks[2]);
         w.scene.flushDestroyed();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.physics.syncTransforms();
    ASSERT_EQ(w.queried(), w.expected());
    c.change(w);
    w.physics.physicsStep(0.02f);
    EXPECT_TRUE(w.physics.journal().empty());
    EXPECT_EQ(w.queried(), w.expected());
  }
}

TEST_F(PhysicsChanges, AStillStepHasNothingToLookAt) {
  World w;
  w.physics.syncTransforms();
  EXPECT_TRUE(w.physics.journal().empty()) << "joining brings a collider up to date at once";
  (void)w.field->transform()->position();
  EXPECT_TRUE(w.physics.journal().empty()) << "reading a pose changes nothing";
  w.chunks[1]->transform()->translate({0, 0, 1});
  EXPECT_EQ(w.physics.journal().size(), 2u) << "the chunk and its stone";
  // Handing the rebuilt mesh over again brings it up to date at once: the step has nothing left.
  fillPolygon(*w.collider(0)->sharedMesh(), 6, 0.5f, 0.5f, 0.5f);
  w.collider(0)->setSharedMesh(w.collider(0)->sharedMesh());
  EXPECT_EQ(w.physics.journal().size(), 2u);
}

TEST_F(PhysicsChanges, ADestroyedObjectLeavesNothingBehind) {
  World w;
  MeshPtr kept = w.collider(1)->sharedMesh();  // outlives its holder
  w.chunks[1]->transform()->translate({0, 0, 1});
  fillPolygon(*kept, 10, 1.5f, 0.5f, 0.5f);
  EXPECT_FALSE(w.physics.journal().empty());
  w.scene.destroy(w.chunks[1]);
  w.scene.flushDestroyed();
  EXPECT_TRUE(w.physics.journal().empty());
  EXPECT_TRUE(kept->watchers().empty());
  fillPolygon(*kept, 20, 1.5f, 0.5f, 0.5f);
  EXPECT_TRUE(w.physics.journal().empty());
  // A new collider takes the freed places; nothing of the old one reaches it.
  test::addMesh(w.scene, "fresh", polygon(4, 1.5f, 0.5f, 0.6f));
  w.physics.syncTransforms();
  EXPECT_EQ(w.queried(), w.expected());
}

TEST_F(PhysicsChanges, AColliderThatLetsGoOfAMeshStopsFollowingIt) {
  World w;
  MeshPtr old = w.collider(0)->sharedMesh();
  EXPECT_EQ(old->watchers().size(), 1u);
  w.collider(0)->setSharedMesh(polygon(4, 0.5f, 3.5f, 0.6f));
  EXPECT_TRUE(old->watchers().empty());
  fillPolygon(*old, 16, 0.5f, 0.5f, 1);
  EXPECT_TRUE(w.physics.journal().empty());
  // Out of the simulation nothing is followed; back in, the mesh is followed again.
  w.collider(0)->setEnabled(false);
  EXPECT_TRUE(w.collider(0)->sharedMesh()->watchers().empty());
  w.collider(0)->setEnabled(true);
  EXPECT_EQ(w.collider(0)->sharedMesh()->watchers().size(), 1u);
}
