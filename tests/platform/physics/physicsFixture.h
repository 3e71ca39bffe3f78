/*
 * Sets up scenes and checks results for the physics tests. Each add function creates a new named
 * object in the given scene, shapes its collider and returns a raw pointer, so a test can adjust
 * the collider or reach its object. Names tie setup to checking: the same strings come back
 * through the name lists and, joined to a listener's id, through the journal. Where a builder
 * takes a pose, it sets the transform before attaching the collider, because later moves need a
 * sync or a step to reach the queries.
 */
#pragma once
// Small builders for physics tests: chunk-like quads, primitive colliders on fresh objects, and
// a behaviour that journals the trigger contacts it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"

namespace test {

using namespace platform;
using Journal = std::vector<std::string>;

// A flat quad over [x0, x1] x [z0, z1] at height y, front face up, uv (0,0)..(1,1) across it
// from the (x0, z0) corner; uv2, when asked for, is uv scaled by a half and shifted by 0.25.
inline MeshPtr quadMesh(float x0, float z0, float x1, float z1, float y = 1, bool withUv2 = true) {
  auto m = std::make_shared<Mesh>("quad");
  m->setVertices({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
  // Both triangles are wound so that (v1 - v0) x (v2 - v0) points to +y. Rays meet front faces
  // only, so swapping two indices would turn hits from above into misses.
  m->setTriangles({0, 1, 2, 0, 2, 3});
  m->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  if (withUv2) m->setUv2({{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}});
  return m;
}

inline MeshCollider* addMesh(Scene& s, const std::string& name, MeshPtr mesh, int layer = 0) {
  GameObject* go = s.createObject(name);
  go->setLayer(layer);
  auto* c = go->addComponent<MeshCollider>();
  c->setSharedMesh(std::move(mesh));
  return c;
}

inline SphereCollider* addSphere(Scene& s, const std::string& name, Vector3 pos, float radius,
                                 int layer = 0) {
  GameObject* go = s.createObject(name);
  go->setLayer(layer);
  go->transform()->setPosition(pos);
  auto* c = go->addComponent<SphereCollider>();
  c->setRadius(radius);
  return c;
}

inline BoxCollider* addBox(Scene& s, const std::string& name, Vector3 pos, Vector3 size,
                           Quaternion rot = Quaternion::identity(), Vector3 scale = Vector3::one()) {
  GameObject* go = s.createObject(name);
  go->transform()->setPosition(pos);
  go->transform()->setRotation(rot);
  go->transform()->setLocalScale(scale);
  auto* c = go->addComponent<BoxCollider>();
  c->setSize(size);
  return c;
}

inline CapsuleCollider* addCapsule(Scene& s, const std::string& name, Vector3 pos, float radius, float height,
                                   int direction = CapsuleCollider::YAxis) {
  GameObject* go = s.createObject(name);
  go->transform()->setPosition(pos);
  auto* c = go->addComponent<CapsuleCollider>();
  c->setRadius(radius);
  c->setHeight(height);
  c->setDirection(direction);
  return c;
}

class TriggerLog : public Behaviour {
 public:
  TriggerLog(Journal* j, std::string id) : journal(j), id(std::move(id)) {}
  Journal* journal;
  std::string id;
  std::function<void(Collider&)> onEnter;
  void onTriggerEnter(Collider& other) override {
    // Recorded before the callback runs, so anything onEnter adds to the journal follows its own
    // contact. An id of "a" entered by "b" gives "a<b". The journal is borrowed and must outlive
    // this behaviour.
    journal->push_back(id + "<" + other.gameObject()->name);
    if (onEnter) onEnter(other);
  }
};

inline std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> r;
  for (auto& h : hits) r.push_back(h.collider->gameObject()->name);
  return r;
}
inline std::vector<std::string> names(const std::vector<Collider*>& cs) {
  std::vector<std::string> r;
  for (auto* c : cs) r.push_back(c->gameObject()->name);
  return r;
}

// Compares each axis on its own, and a mismatch is recorded without ending the test.
inline void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct PhysicsTest : ::testing::Test {
  void SetUp() override { Time::reset(); }
};

}  // namespace test
