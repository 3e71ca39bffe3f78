// The camera rig, the smooth follower, the billboard and the tutorial figure eight.
#include <gtest/gtest.h>

#include <cmath>

#include "menu/Billboard.h"
#include "menu/camFollow.h"
#include "menu/followPlayer.h"
#include "menu/fpsScript.h"
#include "menu/infinityTut.h"
#include "platform/core/mathf.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

// Frames of exactly one physics step each (0.02 s, the fixed step).
struct Steps : ::testing::Test {
  // The clock is shared by the whole process, so each test starts it afresh.
  void SetUp() override { Time::reset(); }
  Scene scene;
  Runtime loop{scene};
  void step(int n = 1) {
    // One frame per physics step lets the tests work out a follow factor by hand as speed x 0.02.
    for (int i = 0; i < n; ++i) loop.frame(0.02f);
  }
  Transform* object(const char* name, Vector3 at) {
    Transform* t = scene.createObject(name)->transform();
    t->setPosition(at);
    return t;
  }
};

void expectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

using CameraRig = Steps;

// On each step with a target the rig moves towards target plus offset by the factor speed x 0.02.
// The offset is rig minus target, here (0, 10, -5) - (0, 1, 0) = (0, 9, -5), and is kept once it
// is not zero.
TEST_F(CameraRig, KeepsTheOffsetOfItsFirstStepWithATarget) {
  Transform* animal = object("Player", {0, 1, 0});
  Transform* rigT = object("rig", {0, 10, -5});
  auto* rig = rigT->gameObject()->addComponent<camFollow>();
  rig->speed = 10;  // a fifth of the way each 0.02 s step
  // Several steps without a target must neither move the rig nor measure an offset.
  step(3);
  expectNear(rigT->position(), {0, 10, -5}, "no target: the rig stays");
  EXPECT_TRUE(rig->offset.equals(Vector3::zero()));

  rig->target = animal;
  step();
  expectNear(rig->offset, {0, 9, -5}, "measured on the first step with a target");
  animal->setPosition({5, 1, 0});
  step();
  // From (0, 10, -5) a fifth of the way to (5, 10, -5).
  expectNear(rigT->position(), {1, 10, -5}, "glides after the target at the kept offset");
  // The goal is now (-3, 10, -5), and the rig goes a fifth of the way from x = 1 to x = 0.2. A new
  // measurement here would change the offset.
  animal->setPosition({-3, 1, 0});
  step();
  expectNear(rig->offset, {0, 9, -5}, "the offset is not measured again");

  // 1000 x 0.02 gives 20, which without a limit would throw the rig far past its goal.
  rig->speed = 1000;  // a factor above 1 lands on the goal, never beyond it
  step();
  expectNear(rigT->position(), {-3, 10, -5}, "factor limited to 1");

  // The rig still holds its reference to the target, so this checks that a destroyed target counts
  // as none.
  scene.destroy(animal->gameObject());
  step(2);
  expectNear(rigT->position(), {-3, 10, -5}, "a destroyed target: the rig stays");
}

// A zero offset stands for "not measured yet". A rig that starts exactly on its target therefore
// measures on each step until the two are apart.
TEST_F(CameraRig, PlacedOnItsTargetItMeasuresAgainUntilTheOffsetIsNotZero) {
  Transform* animal = object("Player", {2, 0, 2});
  Transform* rigT = object("rig", {2, 0, 2});
  auto* rig = rigT->gameObject()->addComponent<camFollow>();
  rig->speed = 10;
  rig->target = animal;
  step(2);
  EXPECT_TRUE(rig->offset == Vector3::zero());
  animal->setPosition({4, 0, 2});
  // The offset becomes (2, 0, 2) - (4, 0, 2) = (-2, 0, 0), which makes the goal the rig's own
  // position.
  step();
  expectNear(rig->offset, {-2, 0, 0}, "measured again: the rig now keeps its distance");
  expectNear(rigT->position(), {2, 0, 2}, "and so it has not moved");
  // The goal moves to x = 3, and a fifth of the way from 2 is 2.2.
  animal->setPosition({5, 0, 2});
  step();
  expectNear(rigT->position(), {2.2f, 0, 2}, "then it follows at that offset");
}

using SmoothFollower = Steps;

TEST_F(SmoothFollower, PositionAtItsSpeedRotationAtTwicePerSecondWhateverTheSpeed) {
  Transform* target = object("target", {10, 0, 0});
  target->setRotation(Quaternion::euler(0, 90, 0));
  // Speeds 5 and 20 give position factors 0.1 and 0.4, so x is 1 and 4 after one step. The turn is
  // 2 x 0.02 = 0.04 of 90 degrees, 3.6 degrees, in both passes.
  for (float speed : {5.0f, 20.0f}) {
    SCOPED_TRACE(speed);
    Transform* t = object("follower", {0, 0, 0});
    auto* f = t->gameObject()->addComponent<followPlayer>();
    f->speed = speed;
    step();
    expectNear(t->position(), {0, 0, 0}, "no target: nothing");
    f->target = target;
    step();
    expectNear(t->position(), {10 * speed * 0.02f, 0, 0}, "speed x step of the way");
    Quaternion want = Quaternion::slerp(Quaternion::identity(), target->rotation(), 0.04f);
    EXPECT_NEAR(Quaternion::angle(t->rotation(), want), 0, 0.01f);
    EXPECT_NEAR(Quaternion::angle(t->rotation(), Quaternion::identity()), 90 * 0.04f, 0.01f);
    scene.destroy(t->gameObject());
  }
}

TEST(BillboardFacing, TakesTheViewingDirectionOfItsCameraOrTheMainOne) {
  Time::reset();
  Scene scene;
  Runtime loop(scene);
  GameObject* mainCam = scene.createObject("Main Camera");
  // The label without a camera of its own finds this one through the tag.
  mainCam->tag = "MainCamera";
  mainCam->addComponent<Camera>();
  mainCam->transform()->setRotation(Quaternion::euler(35, 20, 0));
  // A plain object without a Camera will do, since the billboard takes a transform.
  Transform* other = scene.createObject("other")->transform();
  other->setRotation(Quaternion::euler(0, -70, 0));

  GameObject* label = scene.createObject("label");
  // Placed off the camera's axis, so a label that turned towards the camera's position would fail;
  // it has to copy the viewing direction.
  label->transform()->setPosition({3, 2, 1});
  label->addComponent<Billboard>();
  GameObject* label2 = scene.createObject("label2");
  label2->addComponent<Billboard>()->cam = other;
  loop.frame(1.0f / 60);
  expectNear(label->transform()->forward(), mainCam->transform()->forward(), "the main camera");
  // The height of the up vector is cos(pitch) x cos(roll), so any roll would bring it below cos
  // 35, about 0.819. The yaw of 20 has no part in it.
  EXPECT_NEAR(label->transform()->up().y, std::cos(35 * Mathf::deg2Rad), 1e-4f) << "upright, not rolled";
  expectNear(label2->transform()->forward(), other->forward(), "the camera it was given");

  // It follows the camera after the frame's updates.
  mainCam->transform()->setRotation(Quaternion::euler(60, -10, 0));
  loop.frame(1.0f / 60);
  expectNear(label->transform()->forward(), mainCam->transform()->forward(), "after the camera turned");
}

// The offset from the starting point is xScale x sin(speed x t / 2) in x and -yScale x sin(speed x
// t) in y. As y runs twice as fast, one sweep from side to side and back draws two loops and takes
// 4 pi / speed.
TEST(TutorialHint, TracesAFigureEightOnItsSide) {
  Time::reset();
  Scene scene;
  Runtime loop(scene);
  Transform* parent = scene.createObject("hand parent")->transform();
  parent->setPosition({100, 0, 0});
  GameObject* hand = scene.createObject("hand", parent);
  hand->transform()->setLocalPosition({1, 2, 3});
  auto* tut = hand->addComponent<infinityTut>();
  EXPECT_EQ(tut->speed, 5);
  EXPECT_EQ(tut->xScale, 3);
  EXPECT_EQ(tut->yScale, 1);
  // Lets the component start and take (1, 2, 3) as its centre before the scales are changed.
  loop.frame(1.0f / 60);
  tut->speed = 4;
  tut->xScale = 2;
  tut->yScale = 0.5f;
  struct Case {
    const char* what;
    float t;
    Vector3 at;
  };
  const float s = tut->speed;
  const Case cases[] = {
      {"t = 0: the centre", 0, {1, 2, 3}},
      {"t = pi / speed: the right end", Mathf::pi / s, {3, 2, 3}},
      {"t = pi / (2 speed): upper right... below, as y goes down first",
       Mathf::pi / (2 * s),
       {1 + 2 * std::sin(Mathf::pi / 4), 1.5f, 3}},
      {"t = 3 pi / speed: the left end", 3 * Mathf::pi / s, {-1, 2, 3}},
  };
  for (const Case& c : cases) {
    // The time counts from the load of the level. The clock is set by hand and update called
    // directly, so that no frame adds its own time.
    Time::state().time = Time::state().levelLoadTime + c.t;
    tut->update();
    expectNear(hand->transform()->localPosition(), c.at, c.what);
  }
  // The last case leaves the hand at local x = -1, and the parent stands at 100.
  EXPECT_NEAR(hand->transform()->position().x, 99, 1e-4f) << "in the parent's space";
}

TEST(FrameRateLabel, ShowsTheWholeFramesPerSecondOfTheLastRealFrame) {
  Time::reset();
  Scene scene;
  Runtime loop(scene);
  GameObject* canvas = scene.createObject("Canvas");
  canvas->addComponent<Canvas>();
  auto* label = createUiObject("FPS", canvas->transform())->addComponent<Text>();
  label->setText("FPS");
  scene.createObject("fps")->addComponent<fpsScript>()->FPSLabel = label;
  struct Case {
    float frame;
    const char* shown;
  };
  // The order matters: the frame of length 0 must leave the 50 of the case before it. The fraction
  // is cut off, not rounded, so 1 / 1.5 shows 0, and 1e12 frames per second is held to the largest
  // int.
  const Case cases[] = {
      {1.0f / 60, "FPS :59"},                     // 1 / 0.016666668f is 59.999996
      {0.02f, "FPS :50"},     {0.0f, "FPS :50"},  // nothing measured: the last text stays
      {0.5f, "FPS :2"},                           // real time, not the clamped frame time
      {1.5f, "FPS :0"},       {1e-12f, "FPS :2147483647"},
  };
  for (const Case& c : cases) {
    loop.frame(c.frame);
    EXPECT_EQ(label->text(), c.shown) << "frame of " << c.frame << " s";
  }
  Time::setTimeScale(0);
  loop.frame(0.1f);
  EXPECT_EQ(label->text(), "FPS :10") << "the time scale plays no part";
  // The time scale is class-wide and would otherwise stay at 0 for later tests.
  Time::setTimeScale(1);
}
