#include "field/core/cutPolygons.h"

#include <cmath>
#include <vector>

namespace field {

namespace {
// The single-precision constants the hole shape has always used.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalfPi = 4.712389f;

// Single-precision trigonometry rounded from double, so results do not depend on the C library's
// float routines.
float cosf1(float v) { return static_cast<float>(std::cos(static_cast<double>(v))); }
float sinf1(float v) { return static_cast<float>(std::sin(static_cast<double>(v))); }
float atan2f1(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
// The cosines and sines of a circle's 2n angles (a hole whose two points are the same, the cut
// every grazer makes every frame): the same values the loops below compute, kept per n.
struct CircleAngles {
  int n = 0;
  std::vector<float> cos, sin;
};

const CircleAngles& circleAngles(int n) {
  thread_local std::vector<CircleAngles> known;
  for (const CircleAngles& c : known)
    if (c.n == n) return c;
  if (known.size() >= 16) known.erase(known.begin());
  CircleAngles& c = known.emplace_back();
  c.n = n;
  const float nf = static_cast<float>(n);
  for (float start : {kHalfPi, kThreeHalfPi}) {
    for (int i = 0; i < n; ++i) {
      float theta = (0.0f + static_cast<float>(i) * kPi / nf) + start;
      c.cos.push_back(cosf1(theta));
      c.sin.push_back(sinf1(theta));
    }
  }
  return c;
}

}  // namespace

int holeHalfPoints(float radius) {
  // Whole units of radius, truncated toward zero, worked in 64 bits so that huge radii cannot
  // overflow before the cap.
  double whole = std::trunc(static_cast<double>(radius));
  if (std::isnan(whole)) whole = 0;
  double n = 3.0 * whole + 8.0;
  if (n <= 0) return 0;
  if (n > maxHoleHalfPoints) return maxHoleHalfPoints;
  return static_cast<int>(n);
}

Path getHolePos(platform::Vector2 endPos, platform::Vector2 startPos, float radius, float scale) {
  const int n = holeHalfPoints(radius);
  Path out;
  if (n <= 0) return out;
  out.reserve(2 * static_cast<size_t>(n));
  const float a0 = atan2f1(endPos.y - startPos.y, endPos.x - startPos.x);
  const float r = scale * radius;
  const float nf = static_cast<float>(n);
  if (a0 == 0.0f && !std::signbit(a0)) {
    const CircleAngles& c = circleAngles(n);
    for (int i = 0; i < 2 * n; ++i) {
      const platform::Vector2 centre = i < n ? startPos : endPos;
      float x = centre.x * scale + r * c.cos[i];
      float y = centre.y * scale + r * c.sin[i];
      out.push_back({truncToOutlineUnit(x), truncToOutlineUnit(y)});
    }
    return out;
  }
  for (int i = 0; i < n; ++i) {
    float theta = (a0 + static_cast<float>(i) * kPi / nf) + kHalfPi;
    float x = startPos.x * scale + r * cosf1(theta);
    float y = startPos.y * scale + r * sinf1(theta);
    out.push_back({truncToOutlineUnit(x), truncToOutlineUnit(y)});
  }
  for (int i = 0; i < n; ++i) {
    float theta = (a0 + static_cast<float>(i) * kPi / nf) + kThreeHalfPi;
    float x = endPos.x * scale + r * cosf1(theta);
    float y = endPos.y * scale + r * sinf1(theta);
    out.push_back({truncToOutlineUnit(x), truncToOutlineUnit(y)});
  }
  return out;
}

Path getBoxPos(platform::Vector2 pos, platform::Vector2 size, float angle, float scale) {
  const float a = angle * 0.017453292f;
  const float hw = size.x * 0.5f, hh = size.y * 0.5f;
  const float c = cosf1(a), s = sinf1(a);
  const platform::Vector2 corners[4] = {{hw, hh}, {-hw, hh}, {-hw, -hh}, {hw, -hh}};
  Path out;
  out.reserve(4);
  for (const auto& o : corners) {
    float x = scale * (pos.x + o.x * c - o.y * s);
    float y = scale * (pos.y + o.x * s + o.y * c);
    out.push_back({truncToOutlineUnit(x), truncToOutlineUnit(y)});
  }
  return out;
}

}  // namespace field
