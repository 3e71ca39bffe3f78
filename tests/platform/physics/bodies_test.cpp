// Rigid bodies: moves applied in the physics step, integration, and colliders that follow.
#include <algorithm>
#include <cmath>

#include "physicsFixture.h"

using namespace platform;
using namespace test;

namespace {
using Bodies = PhysicsTest;
// Length of one fixed step in seconds. A frame of exactly this length is expected to run one
// physics step, so frame counts below double as step counts.
constexpr float kStep = 0.02f;
}  // namespace

TEST_F(Bodies, MovePositionWaitsForTheStepAndTheLastCallWins) {
  Scene scene;
  Runtime loop(scene);
  GameObject* go = scene.createObject("animal");
  auto* body = go->addComponent<Rigidbody>();
  body->setIsKinematic(true);
  go->addComponent<SphereCollider>()->setRadius(0.5f);
  body->movePosition({1, 0, 0});
  body->movePosition({2, 0, 0});
  // The request is only stored: reading the position back before a step still gives the old pose.
  expectNear(body->position(), {0, 0, 0});
  loop.frame(0.01f);  // no fixed step in this frame: the move waits
  expectNear(body->position(), {0, 0, 0});
  // Two frames of 0.01 add up to one 0.02 step, which applies the stored target.
  loop.frame(0.01f);
  expectNear(body->position(), {2, 0, 0});
  // A sphere left at the origin would reach only x = 0.5, well short of the probe's near side at x
  // = 1.9.
  EXPECT_EQ(Physics::overlapSphere({2, 0, 0}, 0.1f).size(), 1u) << "the collider went with it";
  loop.frame(kStep);
  expectNear(body->position(), {2, 0, 0});  // a move is used once

  // A quarter turn about y takes forward from +z to +x.
  body->moveRotation(Quaternion::euler(0, 90, 0));
  loop.frame(kStep);
  expectNear(go->transform()->forward(), {1, 0, 0});
}

TEST_F(Bodies, NonKinematicBodiesIntegrateVelocityAndGravityKinematicOnesDoNot) {
  struct Case {
    const char* name;
    bool kinematic, gravity;
    Vector3 velocity;
    int steps;
    Vector3 expected;
  };
  const float g = -9.81f, dt = kStep;
  // One step of falling gives -9.81 * 0.02 * 0.02 = -0.003924. The second step moves twice as far
  // because velocity has doubled, hence the factor 3. The kinematic case has both gravity and a
  // velocity set, so either one leaking through would move it.
  Case cases[] = {
      // v += g dt, then x += v dt, each step.
      {"falls", false, true, {}, 1, {0, g * dt * dt, 0}},
      {"falls two steps", false, true, {}, 2, {0, g * dt * dt * 3, 0}},
      {"drifts without gravity", false, false, {1, 0, 2}, 5, {0.1f, 0, 0.2f}},
      {"kinematic keeps still", true, true, {1, 0, 0}, 5, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time::reset();
    Scene scene;
    Runtime loop(scene);
    auto* body = scene.createObject("b")->addComponent<Rigidbody>();
    body->setIsKinematic(c.kinematic);
    body->setUseGravity(c.gravity);
    body->setVelocity(c.velocity);
    loop.runFrames(c.steps, kStep);
    // The tolerance must stay far below 0.003924, the smallest movement expected here.
    expectNear(body->position(), c.expected, 1e-5f);
  }
}

// Drag divides a free body's velocity by (1 + dt * drag) each step, and angular drag its spin;
// a negative drag reads as none.
TEST_F(Bodies, DragAndAngularDragSlowTheBodyStepByStep) {
  struct Case {
    const char* name;
    float drag, angularDrag;
  } cases[] = {{"none", 0, 0}, {"drag", 2, 0}, {"angular drag", 0, 5}, {"negative", -3, -3}};
  const int steps = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time::reset();
    Scene scene;
    Runtime loop(scene);
    auto* body = scene.createObject("b")->addComponent<Rigidbody>();
    // Gravity would add a y velocity and break the comparison with {keep, 0, 0}.
    body->setUseGravity(false);
    body->setDrag(c.drag);
    body->setAngularDrag(c.angularDrag);
    body->setVelocity({1, 0, 0});
    body->setAngularVelocity({0, Mathf::pi, 0});
    loop.runFrames(steps, kStep);
    // Drag 2 gives (1 / 1.04)^10, about 0.676. The clamp makes -3 behave as 0; unclamped, 1 / 0.94
    // per step would speed the body up.
    const float keep = std::pow(1.0f / (1.0f + kStep * std::max(c.drag, 0.0f)), static_cast<float>(steps));
    const float spin =
        std::pow(1.0f / (1.0f + kStep * std::max(c.angularDrag, 0.0f)), static_cast<float>(steps));
    // Both velocities are checked in every case, so one kind of drag affecting the other's
    // velocity would show.
    expectNear(body->velocity(), {keep, 0, 0}, 1e-5f);
    expectNear(body->angularVelocity(), {0, Mathf::pi * spin, 0}, 1e-5f);
  }
}

TEST_F(Bodies, AngularVelocityTurnsAboutItsWorldAxis) {
  Scene scene;
  Runtime loop(scene);
  auto* body = scene.createObject("b")->addComponent<Rigidbody>();
  body->setUseGravity(false);
  // Any angular drag would shrink the spin each step and leave the turn short of 90 degrees.
  body->setAngularDrag(0);
  body->setAngularVelocity({0, Mathf::pi, 0});  // half a turn per second
  loop.runFrames(25, kStep);                    // half a second
  expectNear(body->transform()->forward(), {1, 0, 0}, 1e-3f);
  // With the spin cleared, the orientation reached so far must hold through further steps.
  body->setAngularVelocity({});
  body->setVelocity({});
  loop.runFrames(5, kStep);
  expectNear(body->transform()->forward(), {1, 0, 0}, 1e-3f);
}

TEST_F(Bodies, SettingsAreKeptAndBodiesLeaveWithTheirObject) {
  Scene scene;
  Runtime loop(scene);
  GameObject* go = scene.createObject("follower");
  auto* body = go->addComponent<Rigidbody>();
  body->setCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
  body->setUseGravity(false);
  body->setVelocity({1, 0, 0});
  EXPECT_EQ(body->collisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
  EXPECT_EQ(scene.system<PhysicsWorld>().bodyCount(), 1);
  go->setActive(false);
  EXPECT_FALSE(body->inSimulation());
  // These steps must leave no trace: the body is out of the simulation, though its velocity is
  // kept.
  loop.runFrames(5, kStep);
  expectNear(body->position(), {0, 0, 0});
  go->setActive(true);
  loop.runFrames(5, kStep);
  // Only the five steps since reactivation count: 5 * 0.02 * 1 = 0.1. Catching up on the inactive
  // ones would give 0.2.
  expectNear(body->position(), {0.1f, 0, 0});
  // Just the component is destroyed, not its object; the count is read after the flush.
  scene.destroy(body);
  scene.flushDestroyed();
  EXPECT_EQ(scene.system<PhysicsWorld>().bodyCount(), 0);
}
