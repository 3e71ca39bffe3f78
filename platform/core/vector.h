/*
 * Plain value types of two, three and four floats, with the arithmetic, lengths and comparisons
 * that the rotation, random and input code build on. Operators take and return copies, and the
 * compound forms assign the result of the plain ones, so each formula stands in one place.
 * Lengths, distances and the approximate == all go through sqrMagnitude. Interpolation clamps its
 * parameter through Mathf, while division and indexing leave their arguments to the caller.
 */
#pragma once
// Single-precision vectors with left-handed axes: +x right, +y up, +z forward.
#include <cmath>
#include <ostream>

#include "platform/core/mathf.h"

namespace platform {

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    float m = magnitude();
    // The threshold keeps the division away from zero: (3, 4) has m = 5 and gives (0.6, 0.8),
    // while (0, 0) stays (0, 0) instead of becoming NaN.
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  // Index 0 is x and any other value is y; the index is not range-checked.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }

  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  Vector2& operator*=(float s) { return *this = *this * s; }
  Vector2& operator/=(float s) { return *this = *this / s; }
  // Approximate equality, as the game's comparisons expect; use equals() for exact.
  friend bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }
  // Compares as floats do: 0 equals -0, and a NaN component makes the result false even against
  // itself.
  bool equals(Vector2 o) const { return x == o.x && y == o.y; }

  static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * Mathf::clamp01(t); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0) {}
  // Explicit in both directions, so that adding z = 0 or dropping z has to be written out at the
  // call.
  explicit constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  explicit constexpr operator Vector2() const { return {x, y}; }

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Vectors shorter than 1e-5 normalise to zero rather than to noise.
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
  }
  // A vector too short to normalise becomes zero, so callers cannot count on length 1 afterwards.
  void normalize() { *this = normalized(); }
  // 0 is x, 1 is y and any other index is z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  Vector3& operator/=(float s) { return *this = *this / s; }
  // Approximate equality (squared distance below 1e-10); equals() is exact.
  friend bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }
  bool equals(Vector3 o) const { return x == o.x && y == o.y && z == o.z; }

  static float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Perpendicular to both arguments: right x up is (1, 0, 0) x (0, 1, 0) = (0, 0, 1), which is
  // forward. Swapping the arguments flips the sign, and parallel ones give zero.
  static Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::clamp01(t); }
  // Works per component, so the result may be neither argument: (1, 5, 0) and (2, 3, 0) give (1,
  // 3, 0). fmin and fmax ignore a NaN when the other operand is a number.
  static Vector3 min(Vector3 a, Vector3 b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
  }
  static Vector3 max(Vector3 a, Vector3 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
  }
  // Steps from c towards t by d without overshooting: from (0, 0, 0) to (10, 0, 0), d = 3 gives
  // (3, 0, 0) and d = 12 gives t itself. A negative d moves away from t.
  static Vector3 moveTowards(Vector3 c, Vector3 t, float d) {
    Vector3 diff = t - c;
    float sq = diff.sqrMagnitude();
    // Returning t for sq == 0 keeps the division below from being 0 / 0. The sign of d is tested
    // because d * d loses it: d = -12 would otherwise count as having arrived.
    if (sq == 0 || (d >= 0 && sq <= d * d)) return t;
    return c + diff / std::sqrt(sq) * d;
  }
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // 0, 1 and 2 are x, y and z; any other index is w.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};

// Uses the stream's own precision, six significant digits by default, so the text is for reading
// and need not give the same floats back.
inline std::ostream& operator<<(std::ostream& o, Vector2 v) { return o << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& o, Vector3 v) {
  return o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace platform
