// The spline follower: a curve through the points, walked at constant speed, and its end event.
#include "platform/services/splineFollower.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60;

struct Spline : ::testing::Test {
  // The clock is shared by the tests, so each one starts it afresh.
  void SetUp() override { Time::reset(); }
};

// The spacing is uneven on purpose of the speed check: the third and fourth points are about 1
// apart, the others 5 to 7. A walk that gave each segment equal time would visibly change speed.
const std::vector<Vector3> kWiggle = {{0, 1, 0}, {4, 1, 3}, {8, 1, -3}, {9, 1, -3.2f}, {14, 1, 2}};

}  // namespace

TEST_F(Spline, TheCurvePassesThroughItsPointsAndIsWalkedAtConstantSpeed) {
  Scene scene;
  Runtime loop(scene);
  auto* f = scene.createObject("trail")->addComponent<SplineFollower>();
  f->setPoints(kWiggle);
  f->speed = 3;
  // Every control point lies on the curve.
  for (const Vector3& p : kWiggle) {
    // Samples lie 0.005 apart along the curve, so a point on it is at most about 0.0025 from one,
    // well inside the 0.01 allowed.
    float best = 1e9f;
    for (float d = 0; d <= f->length(); d += 0.005f)
      best = std::min(best, Vector3::distance(f->evaluatePosition(d), p));
    EXPECT_LT(best, 0.01f) << p;
  }
  // The straight lines between the points add up to about 20.4, the least a curve through them can
  // measure. The upper bound of about 26.6 rules out wide loops.
  float chords = 0;
  for (std::size_t i = 1; i < kWiggle.size(); ++i) chords += Vector3::distance(kWiggle[i - 1], kWiggle[i]);
  EXPECT_GT(f->length(), chords);
  EXPECT_LT(f->length(), chords * 1.3f);

  loop.frame(kFrame);
  EXPECT_EQ(f->transform()->position(), kWiggle[0]) << "placed at the start on the first frame";
  f->follow = true;
  Vector3 last = f->transform()->position();
  loop.frame(kFrame);
  int frames = 1;
  // At 3 units a second the walk takes roughly 410 to 530 frames, so the cap only stops a follower
  // that never arrives.
  while (!f->atEnd() && frames < 2000) {
    Vector3 p = f->transform()->position();
    // The step along a curve is a little longer than its chord.
    float step = Vector3::distance(p, last);
    if (!f->atEnd()) {
      EXPECT_NEAR(step, 3 * kFrame, 3 * kFrame * 0.01f) << "frame " << frames;
    }
    Vector3 facing = f->transform()->forward();
    EXPECT_GT(Vector3::dot(facing, (p - last).normalized()), 0.95f) << "frame " << frames;
    last = p;
    loop.frame(kFrame);
    ++frames;
  }
  EXPECT_NEAR(frames * kFrame, f->length() / 3, 2 * kFrame);
  EXPECT_LT(Vector3::distance(f->transform()->position(), kWiggle.back()), 1e-3f);
}

TEST_F(Spline, TheEndEventIsRaisedOnceAndNotAfterUnsubscribing) {
  Scene scene;
  Runtime loop(scene);
  GameObject* path = scene.createObject("path");
  path->transform()->setPosition({100, 0, 0});
  GameObject* trail = scene.createObject("trail", path->transform());
  auto* f = trail->addComponent<SplineFollower>();
  f->setPoints({{0, 1, 0}, {2, 1, 0}});
  f->speed = 10;
  int ends = 0, others = 0;
  auto sub = f->endReached.subscribe([&] { ++ends; });
  auto other = f->endReached.subscribe([&] { ++others; });
  other.reset();
  loop.runFrames(30, kFrame);
  EXPECT_EQ(ends, 0) << "not following: nothing moves";
  EXPECT_EQ(trail->transform()->position(), Vector3(100, 1, 0)) << "placed at the start";
  f->follow = true;
  // Two units at 10 a second take 12 frames. The other 48 run with the follower at the end and
  // must not raise the event again.
  loop.runFrames(60, kFrame);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(others, 0);
  EXPECT_LT(Vector3::distance(trail->transform()->position(), {102, 1, 0}), 1e-4f)
      << "points in the parent's axes";
  f->follow = false;
  f->follow = true;  // switched on again at the end: still one event
  loop.runFrames(10, kFrame);
  EXPECT_EQ(ends, 1);

  f->setDistance(0);
  loop.runFrames(30, kFrame);
  EXPECT_EQ(ends, 2) << "sent back to the start, it ends again";

  f->wrap = SplineFollower::Wrap::Loop;
  f->setDistance(0);
  // The end is passed at 2, 4, 6, 8 and 10 units, which adds five events to the two before.
  // Stopping at 11, half a lap on, keeps rounding from changing the count.
  loop.runFrames(66, kFrame);  // 11 units over a 2-unit path: 5 laps
  EXPECT_EQ(ends, 7);
}
