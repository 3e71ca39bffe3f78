#pragma once
// Scalar helpers with the rounding and comparison rules the game logic was tuned against.
#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::Mathf {

inline constexpr float pi = 3.14159265358979f;
inline constexpr float deg2Rad = pi / 180.0f;
inline constexpr float rad2Deg = 180.0f / pi;
// The smallest positive (subnormal) float.
inline constexpr float epsilon = 1.401298e-45f;
inline constexpr float infinity = std::numeric_limits<float>::infinity();

inline float abs(float v) { return std::fabs(v); }
inline float min(float a, float b) { return a < b ? a : b; }
inline float max(float a, float b) { return a > b ? a : b; }
inline int min(int a, int b) { return a < b ? a : b; }
inline int max(int a, int b) { return a > b ? a : b; }
// a + b, held at the int's limits instead of wrapping (counters that are saved for good).
inline int saturatingAdd(int a, int b) {
  int sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
// sign(0) is 1, which MoveTowards relies on.
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// NaN fails both comparisons and comes back unchanged.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }

inline float moveTowards(float current, float target, float maxDelta) {
  // Returns the target itself within reach, so a step neither overshoots nor leaves a rounding
  // remainder.
  if (abs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}

inline bool approximately(float a, float b) {
  // Tolerance is a millionth of the larger magnitude, about 0.001 near 1000. The epsilon term
  // keeps it above zero, so that 0 equals 0 under the strict comparison.
  return abs(b - a) < max(1e-6f * max(abs(a), abs(b)), epsilon * 8.0f);
}

// Banker's rounding: halves go to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
inline float round(float v) { return std::nearbyint(v); }

// Float-to-int conversions saturate instead of invoking undefined behaviour on NaN or range overflow.
inline int saturatingToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
inline int roundToInt(float v) { return saturatingToInt(std::nearbyint(static_cast<double>(v))); }
inline int floorToInt(float v) { return saturatingToInt(std::floor(static_cast<double>(v))); }
// C-style truncation toward zero, the (int) cast of the game logic.
inline int truncToInt(float v) { return saturatingToInt(static_cast<double>(v)); }

}  // namespace platform::Mathf
