#pragma once
// Rotations as unit quaternions (x, y, z, w). Angles in the API are degrees; positive angles
// turn clockwise looking along the axis (left-handed axes). euler(x, y, z) rotates about z,
// then x, then y, all world axes.
#include "platform/core/vector.h"

namespace platform {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  static Quaternion angleAxis(float degrees, Vector3 axis);
  static Quaternion euler(float x, float y, float z);
  static Quaternion euler(Vector3 e) { return euler(e.x, e.y, e.z); }
  // Faces `forward` with `up` as near to the top as it allows. A zero forward gives identity
  // and logs; a forward parallel to up takes the shortest arc from +z.
  static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion fromToRotation(Vector3 from, Vector3 to);
  static Quaternion inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float angle(Quaternion a, Quaternion b);
  static Quaternion slerp(Quaternion a, Quaternion b, float t) {
    return slerpUnclamped(a, b, Mathf::clamp01(t));
  }
  static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion lerp(Quaternion a, Quaternion b, float t) {
    return lerpUnclamped(a, b, Mathf::clamp01(t));
  }
  static Quaternion lerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  static Quaternion normalize(Quaternion q);

  Quaternion normalized() const { return normalize(*this); }
  // Components in [0, 360).
  Vector3 eulerAngles() const;

  friend Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  friend Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + 2w(u x v) + 2 u x (u x v), u = (x, y, z)
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = Vector3::cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::cross(u, t);
  }
  // Same rotation within float noise; q and -q compare unequal.
  friend bool operator==(Quaternion a, Quaternion b) { return dot(a, b) > 1.0f - 1e-6f; }
};

inline std::ostream& operator<<(std::ostream& o, Quaternion q) {
  return o << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace platform
