/*
 * Checks the easing curves as pure functions, with no scene or frame loop. Chosen curves are
 * compared with fixed points, and then the whole enum is walked to test what the curves have in
 * common: their ends, finite results and the mirror relation inside a family. That walk works by
 * index, so it leans on the numeric order of the Ease values.
 */
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {
// Casts each index below easeCount, so it needs the values to run from 0 without gaps.
std::vector<Ease> allEases() {
  std::vector<Ease> r;
  for (int i = 0; i < easeCount; ++i) r.push_back(static_cast<Ease>(i));
  return r;
}
}  // namespace

TEST(Easing, CurvesPassTheirKnownPoints) {
  struct Case {
    Ease ease;
    float t, expected, tolerance;
  };
  // OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and InExpo is 2^-5 = 0.03125. Curves through a sine or
  // a square root get the wider 1e-6 tolerance.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f, 1e-7f},
      {Ease::OutQuad, 0.5f, 0.75f, 1e-7f},
      {Ease::InOutSine, 0.25f, 0.1464466f, 1e-6f},
      {Ease::InOutSine, 0.5f, 0.5f, 1e-6f},
      {Ease::OutBack, 0.5f, 1.0876975f, 1e-6f},
      {Ease::InBack, 0.5f, -0.0876975f, 1e-6f},
      {Ease::InQuad, 0.5f, 0.25f, 1e-7f},
      {Ease::InOutQuad, 0.25f, 0.125f, 1e-7f},
      {Ease::InOutQuad, 0.75f, 0.875f, 1e-7f},
      {Ease::OutCubic, 0.5f, 0.875f, 1e-7f},
      {Ease::InQuart, 0.5f, 0.0625f, 1e-7f},
      {Ease::OutQuint, 0.5f, 0.96875f, 1e-7f},
      {Ease::OutSine, 0.5f, 0.7071068f, 1e-6f},
      {Ease::InExpo, 0.5f, 0.03125f, 1e-7f},
      {Ease::OutCirc, 0.5f, 0.8660254f, 1e-6f},
      {Ease::OutBounce, 1 / 2.75f, 1.0f, 1e-6f},  // the first bounce touches the floor
      {Ease::OutBounce, 0.5f, 0.765625f, 1e-6f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(evaluate(c.ease, c.t), c.expected, c.tolerance) << easeName(c.ease) << " at " << c.t;
}

TEST(Easing, OutBackOvershootsByTenPercentNearFiftyEightPercent) {
  float peak = 0, peakAt = 0;
  for (int i = 0; i <= 1000; ++i) {
    float t = i / 1000.0f;
    float v = Easing::outBack(t);
    // The strict comparison keeps the first of equal peaks; samples are 0.001 apart, well inside
    // the 0.005 allowed for the place.
    if (v > peak) peak = v, peakAt = t;
  }
  EXPECT_NEAR(peak, 1.10f, 0.001f);
  EXPECT_NEAR(peakAt, 0.58f, 0.005f);
}

TEST(Easing, EveryCurveRunsFromZeroToOneAndMirrorsItsInForm) {
  for (Ease e : allEases()) {
    EaseFunction f = easeFunction(e);
    EXPECT_NEAR(f(0), 0.0f, 1e-6f) << easeName(e);
    EXPECT_NEAR(f(1), 1.0f, 1e-6f) << easeName(e);
    for (int i = 0; i <= 100; ++i) EXPECT_TRUE(std::isfinite(f(i / 100.0f))) << easeName(e) << " at " << i;
  }
  // Families are laid out In, Out, InOut after Linear: Out(t) = 1 - In(1 - t), and InOut
  // passes the middle at one half.
  for (int family = 1; family + 2 < easeCount; family += 3) {
    // With family = 1 these are the values 1, 2 and 3; the loop bound stops before an incomplete
    // group of three.
    EaseFunction in = easeFunction(static_cast<Ease>(family));
    EaseFunction out = easeFunction(static_cast<Ease>(family + 1));
    EaseFunction inOut = easeFunction(static_cast<Ease>(family + 2));
    for (int i = 0; i <= 20; ++i) {
      float t = i / 20.0f;
      EXPECT_NEAR(out(t), 1 - in(1 - t), 2e-6f) << easeName(static_cast<Ease>(family + 1)) << " at " << t;
    }
    EXPECT_NEAR(inOut(0.5f), 0.5f, 1e-6f) << easeName(static_cast<Ease>(family + 2));
  }
}

TEST(Easing, UnknownValuesFallBackToLinear) {
  auto bogus = static_cast<Ease>(999);
  EXPECT_EQ(easeFunction(bogus), &Easing::linear);
  EXPECT_STREQ(easeName(bogus), "Linear");
  EXPECT_STREQ(easeName(Ease::OutBack), "OutBack");
}
