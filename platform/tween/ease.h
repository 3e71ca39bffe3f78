#pragma once
// Easing curves: pure functions on [0, 1] with f(0) = 0 and f(1) = 1. Back and Elastic leave
// [0, 1] on the way (overshoot), which is the point of them. Transitions default to OutQuad.
namespace platform {

// Linear, then each family as In, Out, InOut (easeFunction's table keeps this order).
// clang-format off
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
// clang-format on
inline constexpr int easeCount = static_cast<int>(Ease::InOutBounce) + 1;

using EaseFunction = float (*)(float);

namespace Easing {
// The overshoot of the Back family; 1.70158 overshoots by 10 percent.
inline constexpr float backOvershoot = 1.70158f;

float linear(float t);
float inSine(float t);
float outSine(float t);
float inOutSine(float t);
float inQuad(float t);
float outQuad(float t);
float inOutQuad(float t);
float inCubic(float t);
float outCubic(float t);
float inOutCubic(float t);
float inQuart(float t);
float outQuart(float t);
float inOutQuart(float t);
float inQuint(float t);
float outQuint(float t);
float inOutQuint(float t);
float inExpo(float t);
float outExpo(float t);
float inOutExpo(float t);
float inCirc(float t);
float outCirc(float t);
float inOutCirc(float t);
float inBack(float t);
float outBack(float t);
float inOutBack(float t);
float inElastic(float t);
float outElastic(float t);
float inOutElastic(float t);
float inBounce(float t);
float outBounce(float t);
float inOutBounce(float t);
}  // namespace Easing

// The curve of an ease; an unknown value falls back to Linear.
EaseFunction easeFunction(Ease e);
inline float evaluate(Ease e, float t) { return easeFunction(e)(t); }
const char* easeName(Ease e);

}  // namespace platform
