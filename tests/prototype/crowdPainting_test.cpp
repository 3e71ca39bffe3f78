// The prototype's behaviours: the joystick character, the wanderers and the camera follower.
#include "prototype/crowdPainting.h"

#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

constexpr float kStep = 0.02f;  // one frame, one physics step

struct Prototype : ::testing::Test {
  void SetUp() override {
    Time::reset();
    Random::initState(3);
  }
};

struct Hero {
  crowdPainting::player* p;
  Rigidbody* body;
};

Hero hero(Scene& s) {
  GameObject* go = s.createObject("hero");
  auto* body = go->addComponent<Rigidbody>();
  body->setUseGravity(false);
  auto* p = go->addComponent<crowdPainting::player>();
  p->speed = 5;
  p->rotationSpeed = 10;
  return {p, body};
}

}  // namespace

TEST_F(Prototype, TheCharacterMovesOnlyWhileHeldAndBlendsTowardTheJoystick) {
  struct Case {
    const char* name;
    bool press, release;  // in the frame before the step
    float h, v;
    Vector3 expectVelocity;
  };
  const Vector3 moving{3, 0, 0};
  const Case cases[] = {
      // At rest while held: blended toward zero by step * speed = 0.1.
      {"held, joystick at rest", true, false, 0, 0, {2.7f, 0, 0}},
      {"not held", false, false, 0, 1, {0, 0, 0}},
      {"pressed and released in one frame", true, true, 0, 1, {0, 0, 0}},
      // Facing +z (no turn yet in the first frame's blend of 0.02 * 10 = 0.2), pushed half way.
      {"held, pushed up half way", true, false, 0, 0.5f, {2.7f, 0, 0.25f}},
  };
  for (const Case& c : cases) {
    Time::reset();
    Scene scene;
    InputSystem& input = scene.system<InputSystem>();
    Runtime loop(scene);
    Hero h = hero(scene);
    h.body->setVelocity(moving);
    if (c.press) input.pointerDown({100, 100});
    if (c.release) input.pointerUp({100, 100});
    input.setAxis("Horizontal", c.h);
    input.setAxis("Vertical", c.v);
    loop.frame(kStep);  // starts, then this frame's update reads the press; the next step uses it
    h.body->setVelocity(moving);
    const Quaternion before = h.p->transform()->rotation();
    loop.frame(kStep);
    Vector3 v = h.body->velocity();
    EXPECT_NEAR(v.x, c.expectVelocity.x, 1e-4f) << c.name;
    EXPECT_NEAR(v.y, 0, 1e-6f) << c.name << ": the height is held";
    if (c.v == 0 && c.h == 0) {
      EXPECT_EQ(h.p->transform()->rotation(), before) << c.name << ": no turn at rest";
    } else {
      EXPECT_NEAR(v.z, c.expectVelocity.z, 0.05f) << c.name;
    }
    EXPECT_EQ(Time::targetFrameRate(), 60);
  }
}

TEST_F(Prototype, TheCharacterTurnsTowardTheJoystick) {
  struct Case {
    float h, v;
    Vector3 facing;
  };
  const Case cases[] = {{0, 1, {0, 0, 1}}, {1, 0, {1, 0, 0}}, {-1, 0, {-1, 0, 0}}, {0, -1, {0, 0, -1}}};
  for (const Case& c : cases) {
    Time::reset();
    Scene scene;
    InputSystem& input = scene.system<InputSystem>();
    Runtime loop(scene);
    Hero h = hero(scene);
    h.p->transform()->setRotation(Quaternion::euler(0, 45, 0));
    input.setAxis("Horizontal", c.h);
    input.setAxis("Vertical", c.v);
    loop.runFrames(120, 1.0f / 60);  // turning needs no press
    Vector3 f = h.p->transform()->forward();
    EXPECT_GT(Vector3::dot(f, c.facing), 0.999f) << c.h << ", " << c.v;
    EXPECT_EQ(h.body->velocity(), Vector3::zero()) << "not held: standing";
  }
}

TEST_F(Prototype, TheCameraKeepsTheOffsetOfItsFirstFrame) {
  Scene scene;
  Runtime loop(scene);
  GameObject* target = scene.createObject("hero");
  target->transform()->setPosition({1, 0, 1});
  GameObject* cam = scene.createObject("camera");
  cam->transform()->setPosition({1, 10, -7});
  auto* follow = cam->addComponent<crowdPainting::camFollow>();
  follow->target = target->transform();
  follow->speed = 5;
  loop.frame(kStep);
  const Vector3 offset{0, 10, -8};
  EXPECT_EQ(follow->offset, offset);

  // Knocked somewhere else, and the target gone on: it comes back to the first offset.
  cam->transform()->setPosition({30, 2, 30});
  target->transform()->setPosition({-5, 0, 4});
  loop.runFrames(200, kStep);
  EXPECT_EQ(follow->offset, offset);
  EXPECT_LT(Vector3::distance(cam->transform()->position(), Vector3(-5, 0, 4) + offset), 0.01f);
}

namespace {

// A 20 x 20 walkable floor at y = 0 and a wanderer standing at (x, 0, z) with the given way
// points.
crowdPainting::aiScript* wanderer(Scene& s, Vector3 at, std::vector<Vector3> wayPoints, float stopDistance) {
  GameObject* floor = s.createObject("floor");
  floor->transform()->setPosition({0, -0.5f, 0});
  floor->addComponent<BoxCollider>()->setSize({20, 1, 20});
  auto* surface = floor->addComponent<NavMeshSurface>();
  surface->useGeometry = NavMeshSurface::Geometry::PhysicsColliders;
  EXPECT_TRUE(surface->buildNavMesh());
  crowdPainting::aiScript* ai = nullptr;
  s.build([&] {  // fields set before the behaviour is enabled, as a scene sets them
    GameObject* go = s.createObject("wanderer");
    go->transform()->setPosition(at);
    go->addComponent<NavMeshAgent>();
    ai = go->addComponent<crowdPainting::aiScript>();
    ai->wanderTimer = 100;
    ai->stopDistance = stopDistance;
    for (Vector3 p : wayPoints) {
      GameObject* w = s.createObject("wayPoint");
      w->transform()->setPosition(p);
      ai->wayPoints.push_back(w->transform());
    }
  });
  return ai;
}

}  // namespace

TEST_F(Prototype, AWandererPicksAtOnceAndAgainWheneverItsDestinationIsNear) {
  Scene scene;
  Runtime loop(scene);
  // The only way point is where it stands: every destination lands within stopDistance.
  auto* near = wanderer(scene, {2, 0, 2}, {{2, 0, 2}}, 2.5f);
  EXPECT_EQ(near->timer, near->wanderTimer) << "enabled: the first step picks";
  loop.frame(kStep);
  EXPECT_EQ(near->timer, 0);
  EXPECT_LT(Vector3::distance(near->targetPos, {2, 0, 2}), 1.8f);
  const Vector3 first = near->targetPos;
  loop.frame(kStep);
  EXPECT_EQ(near->timer, 0) << "replaced on the next step";
  EXPECT_NE(near->targetPos, first);
}

TEST_F(Prototype, AWandererWalksToFarDestinationsAndCountsTheTimeMeanwhile) {
  Scene scene;
  Runtime loop(scene);
  auto* far = wanderer(scene, {-6, 0, -6}, {{6, 0, 6}}, 1);
  loop.frame(kStep);
  EXPECT_LT(Vector3::distance(far->targetPos, {6, 0, 6}), 1.8f);
  loop.runFrames(10, kStep);
  EXPECT_NEAR(far->timer, 10 * kStep, 1e-4f);
  EXPECT_GT(far->agent->velocity().magnitude(), 0.5f);
}

TEST_F(Prototype, RandomNavSphereFallsBackToTheWayPointWhenNoMeshIsNear) {
  Scene scene;
  auto* ai = wanderer(scene, {0, 0, 0}, {{50, 0, 50}}, 1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ai->RandomNavSphere(), Vector3(50, 0, 50));
  ai->wayPoints.clear();
  EXPECT_EQ(ai->RandomNavSphere(), ai->transform()->position()) << "no way points at all";
}

TEST_F(Prototype, TheFrameRateLabelShowsWholeFramesPerSecondAndKeepsItOverAnEmptyFrame) {
  Scene scene;
  Runtime loop(scene);
  GameObject* ui = scene.createObject("Canvas");
  ui->addComponent<Canvas>();
  auto* text = createUiObject("FPS-Text", ui->transform())->addComponent<Text>();
  auto* fps = text->gameObject()->addComponent<crowdPainting::fpsScript>();
  fps->FPSLabel = text;
  struct Case {
    float dt;
    const char* shown;
  };
  const Case cases[] = {
      {0.25f, "FPS :4"},
      {1.0f / 30, "FPS :29"},  // 1 over the float nearest 1/30 lies just below 30
      {0.0175f, "FPS :57"},    // 57.14: the fraction is cut off
      {0, "FPS :57"},          // no measurable duration: the last text stays
  };
  for (const Case& c : cases) {
    loop.frame(c.dt);
    EXPECT_EQ(text->text(), c.shown) << c.dt;
  }
}
