/*
 * Steps an animator controller through a small scene in fixed frames, and checks which state it is
 * in and what pose it gives one bone. The fixture builds the clips, the controller and the object
 * chain; a test then sets parameters, runs frames and reads the state and the bone's transform.
 * Parameters are set between frames, so their effect is read after the next run. The curve test
 * needs no scene and evaluates a curve directly.
 */
#include <gtest/gtest.h>

#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

// The animal controller: idle <-> walk on "walk", any state -> death on "death", death final.
struct Animal : ::testing::Test {
  void SetUp() override {
    Time::reset();
    auto idle = std::make_shared<AnimationClip>();
    idle->name = "idle";
    // Both keys hold the same value, so idle keeps the body at y = 1 whatever its clock says.
    idle->curves.push_back({"Rig/root/body",
                            AnimatedProperty::LocalPosition,
                            Interpolation::Linear,
                            {{0, {0, 1, 0}}, {1, {0, 1, 0}}}});
    auto walk = std::make_shared<AnimationClip>();
    walk->name = "walk";
    walk->length = 1;
    walk->curves.push_back({"Rig/root/body",
                            AnimatedProperty::LocalPosition,
                            Interpolation::Linear,
                            {{0, {0, 1, 0}}, {0.5f, {0, 2, 0}}, {1, {0, 1, 0}}}});
    auto death = std::make_shared<AnimationClip>();
    death->name = "death";
    death->loop = false;
    death->length = 0.5f;
    death->curves.push_back({"Rig/root/body",
                             AnimatedProperty::LocalEulerAngles,
                             Interpolation::Smooth,
                             {{0, {0, 0, 0}}, {0.5f, {0, 0, 90}}}});
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"walk", AnimatorParameterType::Bool}, {"death", AnimatorParameterType::Trigger}};
    c->states = {{"idle", idle}, {"walk", walk}, {"death", death}};
    c->transitions = {{"idle", "walk", {{"walk", true}}, 0},
                      {"walk", "idle", {{"walk", false}}, 0},
                      {"", "death", {{"death"}}, 0}};
    // The names below the animator's own object must spell the curves' path, Rig/root/body;
    // MyAnimal itself is not part of it.
    GameObject* model = scene.createObject("MyAnimal");
    GameObject* rig = scene.createObject("Rig", model->transform());
    GameObject* root = scene.createObject("root", rig->transform());
    body = scene.createObject("body", root->transform())->transform();
    anim = model->addComponent<Animator>(c);
  }
  void run(int frames) {
    // At 0.05 s a frame, 20 frames make one walk cycle and 10 the whole fall.
    for (int i = 0; i < frames; ++i) loop.frame(0.05f);
  }
  Scene scene;
  // Declared after the scene it refers to, so it is built later and destroyed first.
  Runtime loop{scene};
  Animator* anim = nullptr;
  Transform* body = nullptr;
};

}  // namespace

TEST_F(Animal, TheWalkFlagSwitchesStatesAndDrivesTheBone) {
  run(1);
  EXPECT_EQ(anim->currentState(), "idle");
  EXPECT_NEAR(body->localPosition().y, 1, 1e-5f);
  anim->setBool("walk", true);
  run(5);  // a quarter of the way into the walk cycle
  EXPECT_EQ(anim->currentState(), "walk");
  // 5 x 0.05 = 0.25 s, halfway from y = 1 to y = 2; the frame that switches state must already
  // advance the new clip.
  EXPECT_NEAR(body->localPosition().y, 1.5f, 1e-3f);
  run(20);
  EXPECT_EQ(anim->currentState(), "walk") << "the flag holds the state";
  anim->setBool("walk", false);
  run(1);
  EXPECT_EQ(anim->currentState(), "idle");
}

TEST_F(Animal, TheDeathTriggerFiresOnceAndDeathIsFinal) {
  anim->setBool("walk", true);
  run(2);
  anim->setTrigger("death");
  run(1);
  EXPECT_EQ(anim->currentState(), "death");
  run(20);
  // 21 frames are 1.05 s, well past the clip's 0.5 s; a looping clip would have swung back.
  EXPECT_NEAR(body->localEulerAngles().z, 90, 1e-2f) << "the fall holds its last pose";
  float t = anim->stateTime();
  anim->setTrigger("death");  // not taken again: death does not restart itself
  anim->setBool("walk", false);
  run(2);
  EXPECT_EQ(anim->currentState(), "death");
  // A restart would have put the clock back to about 0.1 s, below t.
  EXPECT_GT(anim->stateTime(), t);
}

TEST_F(Animal, ADisabledAnimatorHoldsThePose) {
  anim->setBool("walk", true);
  run(5);
  Vector3 held = body->localPosition();
  anim->setEnabled(false);
  run(7);
  // Still running, the walk would have reached 0.6 s and y = 1.8.
  EXPECT_TRUE(body->localPosition() == held);
  body->setLocalPosition({0, 5, 0});
  run(3);
  EXPECT_NEAR(body->localPosition().y, 5, 1e-6f) << "a still icon keeps whatever pose it is given";
  anim->setTrigger("death");  // remembered while disabled
  anim->setEnabled(true);
  run(1);
  EXPECT_EQ(anim->currentState(), "death");
  anim->setBool("no such flag", true);  // reported, ignored
  run(1);
}

TEST(AnimationCurve, InterpolatesAndHoldsItsEnds) {
  AnimationCurve c{
      "", AnimatedProperty::LocalPosition, Interpolation::Linear, {{0, {0, 0, 0}}, {2, {4, 0, 0}}}};
  // Smooth at 0.5 is a quarter of the way: 3 x 0.25² - 2 x 0.25³ = 0.15625, times the end value 4.
  // Step keeps the old value until the next key's exact time.
  struct Case {
    Interpolation kind;
    float t, x;
  } cases[] = {{Interpolation::Linear, -1, 0}, {Interpolation::Linear, 0.5f, 1},
               {Interpolation::Linear, 3, 4},  {Interpolation::Step, 1.9f, 0},
               {Interpolation::Step, 2, 4},    {Interpolation::Smooth, 0.5f, 4 * 0.15625f},
               {Interpolation::Smooth, 1, 2}};
  for (const Case& k : cases) {
    c.interpolation = k.kind;
    EXPECT_NEAR(c.evaluate(k.t).x, k.x, 1e-5f) << static_cast<int>(k.kind) << " at " << k.t;
  }
}
