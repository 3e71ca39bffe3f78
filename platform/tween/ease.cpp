/*
 * Computes the easing curves and finds them by their Ease value. Each Out curve is its In curve
 * turned half round, 1 - in(1 - t). An InOut curve runs the In shape at half size up to t = 0.5
 * and the Out shape after it, with constants of its own for Back and Elastic. A table in enum
 * order links values, functions and names, and the lookups index it directly.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <iterator>

#include "platform/core/mathf.h"

namespace platform::Easing {

namespace {
constexpr float pi = Mathf::pi;
constexpr float halfPi = Mathf::pi / 2;
float pow2(float t) { return t * t; }
float pow3(float t) { return t * t * t; }
float pow4(float t) { return pow2(pow2(t)); }
float pow5(float t) { return pow4(t) * t; }
}  // namespace

float linear(float t) { return t; }

float inSine(float t) { return 1 - std::cos(t * halfPi); }
float outSine(float t) { return std::sin(t * halfPi); }
float inOutSine(float t) { return (1 - std::cos(pi * t)) / 2; }

float inQuad(float t) { return pow2(t); }
float outQuad(float t) { return 1 - pow2(1 - t); }
// The factor 2 is what remains of (2t)^2 / 2; the higher powers below get 4, 8 and 16 the same
// way. t = 0.25 gives 0.125, t = 0.75 gives 0.875, and the halves meet at 0.5.
float inOutQuad(float t) { return t < 0.5f ? 2 * pow2(t) : 1 - pow2(-2 * t + 2) / 2; }

float inCubic(float t) { return pow3(t); }
float outCubic(float t) { return 1 - pow3(1 - t); }
float inOutCubic(float t) { return t < 0.5f ? 4 * pow3(t) : 1 - pow3(-2 * t + 2) / 2; }

float inQuart(float t) { return pow4(t); }
float outQuart(float t) { return 1 - pow4(1 - t); }
float inOutQuart(float t) { return t < 0.5f ? 8 * pow4(t) : 1 - pow4(-2 * t + 2) / 2; }

float inQuint(float t) { return pow5(t); }
float outQuint(float t) { return 1 - pow5(1 - t); }
float inOutQuint(float t) { return t < 0.5f ? 16 * pow5(t) : 1 - pow5(-2 * t + 2) / 2; }

// The exponential curves never reach their ends on their own; the ends are pinned.
float inExpo(float t) { return t <= 0 ? 0 : std::exp2(10 * t - 10); }
// Only the end needs pinning: 1 - 2^-10 is about 0.999, while t = 0 gives exactly 0.
float outExpo(float t) { return t >= 1 ? 1 : 1 - std::exp2(-10 * t); }
float inOutExpo(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
}

// Clamped under the roots so that float noise just outside [0, 1] cannot produce NaN.
float inCirc(float t) { return 1 - std::sqrt(Mathf::max(0.0f, 1 - pow2(t))); }
float outCirc(float t) { return std::sqrt(Mathf::max(0.0f, 1 - pow2(t - 1))); }
float inOutCirc(float t) {
  return t < 0.5f ? (1 - std::sqrt(Mathf::max(0.0f, 1 - pow2(2 * t)))) / 2
                  : (std::sqrt(Mathf::max(0.0f, 1 - pow2(-2 * t + 2))) + 1) / 2;
}

float inBack(float t) {
  constexpr float s = backOvershoot;
  // The bracket is negative below t = s / (s + 1), about 0.63, so the curve dips under 0 before it
  // climbs to 1.
  return pow2(t) * ((s + 1) * t - s);
}
float outBack(float t) {
  constexpr float s = backOvershoot;
  float u = t - 1;
  return pow2(u) * ((s + 1) * u + s) + 1;
}
float inOutBack(float t) {
  // Halving the height of each half would also halve the overshoot. The larger s doubles it to
  // about 20 percent first, so 10 percent remains.
  constexpr float s = backOvershoot * 1.525f;
  return t < 0.5f ? pow2(2 * t) * ((s + 1) * 2 * t - s) / 2
                  : (pow2(2 * t - 2) * ((s + 1) * (2 * t - 2) + s) + 2) / 2;
}

float inElastic(float t) {
  constexpr float c = 2 * pi / 3;
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // The sine repeats every 0.3 of t while the power of two swells it. At t = 1 the angle is -0.75
  // * c = -pi/2, so the formula arrives at 1; near t = 0 it is small but not 0, hence the pinned
  // start.
  return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * c);
}
float outElastic(float t) {
  constexpr float c = 2 * pi / 3;
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
}
float inOutElastic(float t) {
  constexpr float c = 2 * pi / 4.5f;
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // At t = 0.5 the angle is -1.125 * c = -pi/2, and both branches give 0.5, so the curve has no
  // jump.
  return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                  : (std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
}

// Four parabolas that touch 1 where they meet. n is d squared, so the first reaches 1 at t = 1/d.
// Each later one shifts t to its own lowest point and adds that height: at t = 1/d the second
// gives 0.25 + 0.75 = 1. Changing one constant alone would break the joins.
float outBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float inBounce(float t) { return 1 - outBounce(1 - t); }
float inOutBounce(float t) {
  return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
}

}  // namespace platform::Easing

namespace platform {

namespace {
struct Entry {
  Ease ease;
  EaseFunction fn;
  const char* name;
};
constexpr Entry table[] = {
    {Ease::Linear, Easing::linear, "Linear"},
    {Ease::InSine, Easing::inSine, "InSine"},
    {Ease::OutSine, Easing::outSine, "OutSine"},
    {Ease::InOutSine, Easing::inOutSine, "InOutSine"},
    {Ease::InQuad, Easing::inQuad, "InQuad"},
    {Ease::OutQuad, Easing::outQuad, "OutQuad"},
    {Ease::InOutQuad, Easing::inOutQuad, "InOutQuad"},
    {Ease::InCubic, Easing::inCubic, "InCubic"},
    {Ease::OutCubic, Easing::outCubic, "OutCubic"},
    {Ease::InOutCubic, Easing::inOutCubic, "InOutCubic"},
    {Ease::InQuart, Easing::inQuart, "InQuart"},
    {Ease::OutQuart, Easing::outQuart, "OutQuart"},
    {Ease::InOutQuart, Easing::inOutQuart, "InOutQuart"},
    {Ease::InQuint, Easing::inQuint, "InQuint"},
    {Ease::OutQuint, Easing::outQuint, "OutQuint"},
    {Ease::InOutQuint, Easing::inOutQuint, "InOutQuint"},
    {Ease::InExpo, Easing::inExpo, "InExpo"},
    {Ease::OutExpo, Easing::outExpo, "OutExpo"},
    {Ease::InOutExpo, Easing::inOutExpo, "InOutExpo"},
    {Ease::InCirc, Easing::inCirc, "InCirc"},
    {Ease::OutCirc, Easing::outCirc, "OutCirc"},
    {Ease::InOutCirc, Easing::inOutCirc, "InOutCirc"},
    {Ease::InBack, Easing::inBack, "InBack"},
    {Ease::OutBack, Easing::outBack, "OutBack"},
    {Ease::InOutBack, Easing::inOutBack, "InOutBack"},
    {Ease::InElastic, Easing::inElastic, "InElastic"},
    {Ease::OutElastic, Easing::outElastic, "OutElastic"},
    {Ease::InOutElastic, Easing::inOutElastic, "InOutElastic"},
    {Ease::InBounce, Easing::inBounce, "InBounce"},
    {Ease::OutBounce, Easing::outBounce, "OutBounce"},
    {Ease::InOutBounce, Easing::inOutBounce, "InOutBounce"},
};
// Lookups go by position, so a swapped or missing row stops the build. easeCount is derived from
// InOutBounce, which must therefore stay the last value of Ease.
constexpr bool inEnumOrder() {
  for (int i = 0; i < easeCount; ++i)
    if (static_cast<int>(table[i].ease) != i) return false;
  return true;
}
static_assert(std::size(table) == easeCount && inEnumOrder(), "the table is indexed by Ease");
}  // namespace

EaseFunction easeFunction(Ease e) {
  int i = static_cast<int>(e);
  // An Ease cast from an arbitrary int can lie outside the table, so the index is checked at both
  // ends.
  return i >= 0 && i < easeCount ? table[i].fn : Easing::linear;
}

const char* easeName(Ease e) {
  int i = static_cast<int>(e);
  return i >= 0 && i < easeCount ? table[i].name : "Linear";
}

}  // namespace platform
