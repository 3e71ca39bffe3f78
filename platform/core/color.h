/*
 * Colour arithmetic runs on float channels that may leave the 0 to 1 range, as sums and scaling do
 * not clamp. Color32::from is where they are clamped and quantised to bytes, and toColor divides
 * by 255 to return. The operators treat alpha like the other channels, so scaling a colour also
 * scales its opacity.
 */
#pragma once
// Linear float colours and their 8-bit form.
#include <cstdint>

#include "platform/core/mathf.h"

namespace platform {

struct Color32;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }

  static Color lerp(Color x, Color y, float t) {
    t = Mathf::clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  friend constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  // Exact comparison: colours reached by different arithmetic can differ in the last bit and
  // compare unequal.
  friend bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  // Rounds each channel to the nearest of 256 steps.
  static Color32 from(Color c) {
    // Clamping comes before the cast because converting an out-of-range float to a byte is
    // undefined. Adding 0.5 makes the truncating cast round: 0.5 becomes 127.5, then 128.
    auto q = [](float v) { return static_cast<std::uint8_t>(Mathf::clamp01(v) * 255.0f + 0.5f); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
  }
  Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  friend bool operator==(Color32 x, Color32 y) = default;
};

}  // namespace platform
