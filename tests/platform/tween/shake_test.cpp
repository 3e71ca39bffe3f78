/*
 * Runs position shakes frame by frame and checks properties rather than fixed paths, since the
 * path is random: reach, axes, exact return, fade and length. The first two tests sample the local
 * position after every frame, and the seeded runs show that equal seeds give equal paths. The last
 * test chains a move from the completion callback and then destroys the camera during a shake.
 */
#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "tweenFixture.h"

using namespace platform;
using test::Journal;

namespace {
using Shakes = test::TweenTest;

struct ShakeRun {
  std::vector<Vector3> offsets;  // from the start, one per frame while shaking
  Vector3 end;
  int completions = 0;
};
}  // namespace

TEST_F(Shakes, StayWithinStrengthMoveOnlyTheirAxesAndEndExactlyAtTheStart) {
  struct Case {
    Vector3 strength;
    float duration;
    int vibrato;
    float randomness;
    bool fadeOut;
  };
  const Case cases[] = {
      {{0.5f, 0.5f, 0.5f}, 0.5f, 10, 90, true},  // a lost follower
      {{0.1f, 0.1f, 0}, 0.1f, 10, 90, true},     // a crowd follower's death: two points only
      {{1, 0, 0}, 1.0f, 20, 45, false},
  };
  for (const Case& c : cases) {
    // A camera in a rig, as the game sets it up; the shake works on the local position.
    Transform* rig = scene.createObject("rig")->transform();
    rig->setPosition({5, 1, -3});
    Transform* cam = scene.createObject("cam", rig)->transform();
    // Start and rig are both away from zero, so a shake that worked on world positions or ended at
    // the origin would be caught.
    Vector3 start{0.25f, -0.5f, 0.75f};
    cam->setLocalPosition(start);
    ShakeRun run;
    Tween t = Tween::shakePosition(cam, c.duration, c.strength, c.vibrato, c.randomness, false, c.fadeOut)
                  .onComplete([&] { ++run.completions; });
    // The last pass records the frame that ends the shake, so the count covers the full duration:
    // 0.5 s gives about 30 samples.
    while (t.isActive()) {
      loop.frame(1.0f / 60);
      run.offsets.push_back(cam->localPosition() - start);
    }
    run.end = cam->localPosition();
    // The length of the strength vector bounds the offset: (0.1, 0.1, 0) allows about 0.141.
    float reach = c.strength.magnitude();
    float largest = 0;
    for (Vector3 o : run.offsets) {
      largest = std::max(largest, o.magnitude());
      EXPECT_LE(o.magnitude(), reach * 1.001f + 1e-6f) << c.strength;
      for (int axis = 0; axis < 3; ++axis) {
        if (c.strength[axis] == 0) {
          EXPECT_EQ(o[axis], 0.0f) << "axis " << axis << " has no strength";
        }
      }
    }
    EXPECT_GT(largest, 0.3f * reach) << "it does shake";
    // Compares the floats themselves, so that no tolerance in a Vector3 comparison could hide a
    // remainder.
    EXPECT_TRUE(run.end.x == start.x && run.end.y == start.y && run.end.z == start.z) << run.end;
    EXPECT_EQ(run.completions, 1);
    EXPECT_NEAR(static_cast<float>(run.offsets.size()) / 60, c.duration, 1.5f / 60);
    scene.destroy(rig->gameObject());
  }
}

TEST_F(Shakes, FadeOutShrinksTheSwingAndSeededRunsRepeat) {
  auto shake = [&](std::uint32_t seed) {
    // Must come before the shake is made, so that whatever it draws follows from the seed.
    Random::initState(seed);
    Transform* cam = scene.createObject("cam")->transform();
    Tween t = Tween::shakePosition(cam, 1, Vector3{1, 1, 1}, 20);
    std::vector<Vector3> path;
    while (t.isActive()) {
      loop.frame(1.0f / 60);
      path.push_back(cam->localPosition());
    }
    scene.destroy(cam->gameObject());
    return path;
  };
  std::vector<Vector3> a = shake(7), b = shake(7), c = shake(8);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z);
  bool differs = false;
  for (std::size_t i = 0; i < std::min(a.size(), c.size()); ++i) differs |= !(a[i] == c[i]);
  EXPECT_TRUE(differs) << "another seed, another path";
  float early = 0, late = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Over about 60 frames this sets the peak of the first 15 against that of the last 15.
    if (i < a.size() / 4) early = std::max(early, a[i].magnitude());
    if (i >= 3 * a.size() / 4) late = std::max(late, a[i].magnitude());
  }
  EXPECT_LT(late, 0.6f * early);
}

TEST_F(Shakes, CompletionCanBringTheCameraHomeAndAGoneCameraEndsIt) {
  Transform* rig = scene.createObject("rig")->transform();
  Transform* cam = scene.createObject("cam", rig)->transform();
  Tween::shakePosition(cam, 0.5f, Vector3{0.5f, 0.5f, 0.5f}, 10, 90, false, true).onComplete([&] {
    note("shaken");
    Tween::localMove(cam, Vector3::zero(), 0.1f).onComplete([&] { note("home"); });
  });
  loop.runFrames(40, 1.0f / 64);  // exact in binary: 0.5 s is frame 32
  // The move made in the callback first advances in frame 33; 0.1 s is 6.4 frames of 1/64 s, so it
  // ends with its seventh, frame 39.
  EXPECT_EQ(journal, (Journal{"shaken@32", "home@39"}));
  EXPECT_EQ(cam->localPosition(), Vector3::zero());

  Tween again = Tween::shakePosition(cam, 0.5f, 1.0f);
  loop.runFrames(5, 1.0f / 60);
  scene.destroy(rig->gameObject());
  // Ten frames are only a third of 0.5 s, so the shake can only have ended because its camera went
  // with the rig.
  loop.runFrames(5, 1.0f / 60);
  EXPECT_FALSE(again.isActive());
}
