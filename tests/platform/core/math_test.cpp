/*
 * Pins down the conventions of the math types that other code relies on: the direction and order
 * of rotations, how matrices compose, the tolerance of vector comparison, and rounding. Most
 * checks turn a known axis and compare the resulting vector, which avoids depending on a
 * quaternion's sign. The random streams are checked for repeating from a seed and for staying
 * within their bounds.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"

using namespace platform;

namespace {
// The tolerance applies to each component separately, not to the distance.
void expectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// A yaw of 90 takes forward (+z) to +x, and a pitch of 90 takes it to -y, so a positive pitch
// looks down.
TEST(Rotation, EulerTurnsClockwiseAlongEachAxis) {
  expectNear(Quaternion::euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
  expectNear(Quaternion::euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});
  // z first, then x, then y.
  Quaternion q = Quaternion::euler(30, 40, 50);
  // A product applies its rightmost factor first, so z stands last here.
  Quaternion composed =
      Quaternion::euler(0, 40, 0) * Quaternion::euler(30, 0, 0) * Quaternion::euler(0, 0, 50);
  EXPECT_TRUE(q == composed);
  // A quaternion holds the sine and cosine of half the angle, hence 45 for a turn of 90.
  Quaternion qx{std::sin(45 * Mathf::deg2Rad), 0, 0, std::cos(45 * Mathf::deg2Rad)};
  EXPECT_TRUE(Quaternion::euler(90, 0, 0) == qx);
}

// Angles come back wrapped, -10 as 350 and 450 as 90. A pitch of 89 sits just short of the pole,
// where yaw and roll can no longer be told apart.
TEST(Rotation, EulerAnglesRoundTripInto0To360) {
  struct Case {
    Vector3 in, out;
  };
  for (auto c : std::vector<Case>{{{10, 20, 30}, {10, 20, 30}},
                                  {{-10, -20, -30}, {350, 340, 330}},
                                  {{0, 450, 0}, {0, 90, 0}},
                                  {{89, 10, 0}, {89, 10, 0}}}) {
    Vector3 e = Quaternion::euler(c.in).eulerAngles();
    expectNear(e, c.out, 2e-3f);
  }
}

TEST(Rotation, YawOfADirectionFacesIt) {
  for (Vector3 d : {Vector3{1, 0, 0}, Vector3{0, 0, -1}, Vector3{-1, 0, 0}, Vector3{0.6f, 0, 0.8f}}) {
    // x goes first in atan2 because yaw 0 faces +z and grows towards +x.
    float yaw = std::atan2(d.x, d.z) * Mathf::rad2Deg;
    expectNear(Quaternion::euler(0, yaw, 0) * Vector3::forward(), d);
  }
}

TEST(Rotation, LookRotation) {
  expectNear(Quaternion::lookRotation({1, 0, 0}) * Vector3::forward(), {1, 0, 0});
  expectNear(Quaternion::lookRotation({0, 0, -5}) * Vector3::up(), {0, 1, 0});
  // The view slopes down by 45 degrees, yet right stays level: up only guides the roll.
  Quaternion q = Quaternion::lookRotation({0, -1, 1});
  expectNear(q * Vector3::forward(), Vector3{0, -1, 1}.normalized());
  expectNear(q * Vector3::right(), {1, 0, 0});
  {
    LogCapture cap;
    EXPECT_TRUE(Quaternion::lookRotation({0, 0, 0}) == Quaternion::identity());
    EXPECT_TRUE(cap.contains("Look rotation viewing vector is zero"));
  }
  // Parallel to up: the shortest arc from +z.
  expectNear(Quaternion::lookRotation({0, 1, 0}) * Vector3::forward(), {0, 1, 0});
}

// The blend factor is clamped, so 2 gives b itself.
TEST(Rotation, BlendsTakeTheShortArcAndClamp) {
  Quaternion a = Quaternion::euler(0, 0, 0), b = Quaternion::euler(0, 90, 0);
  expectNear(Quaternion::slerp(a, b, 0.5f) * Vector3::forward(),
             Quaternion::euler(0, 45, 0) * Vector3::forward());
  EXPECT_TRUE(Quaternion::slerp(a, b, 2.0f) == b);
  // Negating all four components leaves the rotation the same but puts it on the far side of a, so
  // a plain blend would go the long way. The comparison still treats the two as different.
  Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  expectNear(Quaternion::lerp(a, negB, 0.5f) * Vector3::forward(),
             Quaternion::euler(0, 45, 0) * Vector3::forward());
  EXPECT_FALSE(b == negB);
  expectNear((Quaternion::inverse(b) * b) * Vector3::forward(), Vector3::forward());
  expectNear(Quaternion::angleAxis(90, {0, 1, 0}) * Vector3::forward(), {1, 0, 0});
}

TEST(Matrix, TrsTransformsPointsAndInverts) {
  // The order is scale, rotate, move: (0,0,1) becomes (0,0,2), then (2,0,0), then (12,0,0). A
  // vector skips the move and ends at (2,0,0).
  Matrix4x4 m = Matrix4x4::trs({10, 0, 0}, Quaternion::euler(0, 90, 0), {2, 2, 2});
  expectNear(m.multiplyPoint3x4({0, 0, 1}), {12, 0, 0});
  expectNear(m.multiplyVector({0, 0, 1}), {2, 0, 0});
  expectNear((m.inverse() * m).multiplyPoint({3, 4, 5}), {3, 4, 5}, 1e-4f);
  expectNear(m.inverse().multiplyPoint3x4({12, 0, 0}), {0, 0, 1}, 1e-5f);
}

TEST(Vectors, ApproximateEqualityNormalizeAndMoveTowards) {
  // The operator accepts a distance of about 1e-5, while equals is exact. Vectors too short to
  // have a usable direction normalize to zero.
  EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(9e-6f, 0, 0));
  EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(1.1e-5f, 0, 0));
  EXPECT_FALSE(Vector3(0, 0, 0).equals(Vector3(9e-6f, 0, 0)));
  EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized().equals(Vector3::zero()));
  expectNear(Vector3(2e-5f, 0, 0).normalized(), {1, 0, 0});
  expectNear(Vector3::moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  expectNear(Vector3::moveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
  expectNear(Vector3::lerp({0, 0, 0}, {10, 0, 0}, 1.5f), {10, 0, 0});
  // A negative step pushes away, and Sign(0) = 1 decides the way.
  EXPECT_FLOAT_EQ(Mathf::moveTowards(5, 5, -1), 4);
  EXPECT_FLOAT_EQ(Mathf::moveTowards(0, 10, 4), 4);
  EXPECT_FLOAT_EQ(Mathf::moveTowards(10, 0, 4), 6);
}

TEST(Floats, RoundingAndConstants) {
  struct Case {
    float in;
    int round, floor, trunc;
  };
  // Halves round to the even neighbour, so 0.5 gives 0 and both 1.5 and 2.5 give 2. For -2.5,
  // floor goes down to -3 while truncation stops at -2.
  for (auto c : std::vector<Case>{
           {0.5f, 0, 0, 0}, {1.5f, 2, 1, 1}, {2.5f, 2, 2, 2}, {-2.5f, -2, -3, -2}, {-2.7f, -3, -3, -2}}) {
    EXPECT_EQ(Mathf::roundToInt(c.in), c.round) << c.in;
    EXPECT_EQ(Mathf::floorToInt(c.in), c.floor) << c.in;
    EXPECT_EQ(Mathf::truncToInt(c.in), c.trunc) << c.in;
  }
  // A bare cast of NaN or of a value beyond int is undefined in C++, so the conversion has to
  // settle on results: 0 and the largest int.
  EXPECT_EQ(Mathf::truncToInt(std::nanf("")), 0);
  EXPECT_EQ(Mathf::truncToInt(1e20f), 2147483647);
  EXPECT_GT(Mathf::epsilon, 0.0f);
  // Halving it gives zero, so epsilon is the smallest positive float, not the gap next to 1.
  EXPECT_EQ(Mathf::epsilon / 2, 0.0f);
  EXPECT_TRUE(Mathf::approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::approximately(1.0f, 1.001f));
  EXPECT_FLOAT_EQ(Mathf::lerp(0, 10, -1), 0);
  EXPECT_FLOAT_EQ(Mathf::inverseLerp(0, 10, 5), 0.5f);
}

TEST(Random, SeededStreamsRepeatAndRespectRanges) {
  Rng a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.nextU32(), b.nextU32());
  Rng r(7);
  bool saw[3] = {};
  for (int i = 0; i < 1000; ++i) {
    // The int range leaves out its upper end, while the float range may reach it. An empty int
    // range returns its lower end.
    int v = r.range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    saw[v] = true;
    float f = r.range(-2.0f, 2.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 2.0f);
    ASSERT_LE(r.insideUnitSphere().sqrMagnitude(), 1.0f);
  }
  EXPECT_TRUE(saw[0] && saw[1] && saw[2]);
  EXPECT_EQ(r.range(5, 5), 5);
  Random::initState(3);
  int first = Random::range(0, 1000);
  Random::initState(3);
  EXPECT_EQ(Random::range(0, 1000), first);
}
