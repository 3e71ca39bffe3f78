/*
 * Builds rotations from axes, angles and directions, reads angles back, and interpolates between
 * rotations. Most results pass through normalize, which keeps rounding from building up. A
 * quaternion and its negation are the same rotation, so angle ignores the sign of the dot product
 * and the interpolators flip one end to take the shorter way. Degenerate input, such as a zero
 * axis, falls back to identity.
 */
#include "platform/core/quaternion.h"

#include "platform/core/log.h"

namespace platform {

namespace {

// The axes must be unit length and mutually perpendicular. Each branch takes the root for a
// component that is large enough to divide by, as dividing by one near zero would magnify
// rounding. A half turn about y has the diagonal -1, 1, -1, so the third branch runs with s = 4
// and gives (0, 1, 0, 0).
Quaternion fromBasis(Vector3 xs, Vector3 ys, Vector3 zs) {
  // Columns of the rotation matrix are the rotated axes.
  float m00 = xs.x, m01 = ys.x, m02 = zs.x;
  float m10 = xs.y, m11 = ys.y, m12 = zs.y;
  float m20 = xs.z, m21 = ys.z, m22 = zs.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::normalize(q);
}

float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which has to become 0 to
  // stay in range.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

}  // namespace

Quaternion Quaternion::normalize(Quaternion q) {
  float m = std::sqrt(dot(q, q));
  // Mathf::epsilon is the smallest positive float, so only a length of exactly zero is caught.
  if (m < Mathf::epsilon) return identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0) return identity();
  float h = degrees * Mathf::deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::euler(float ex, float ey, float ez) {
  auto half = [](float d) { return d * Mathf::deg2Rad * 0.5f; };
  Quaternion qx{std::sin(half(ex)), 0, 0, std::cos(half(ex))};
  Quaternion qy{0, std::sin(half(ey)), 0, std::cos(half(ey))};
  Quaternion qz{0, 0, std::sin(half(ez)), std::cos(half(ez))};
  // Applied right to left: z first, then x, then y. eulerAngles assumes this same order, so the
  // two must change together.
  return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
  // Rotation matrix of Ry * Rx * Rz: m12 = -sin x, m02 / m22 = tan y, m10 / m11 = tan z.
  Quaternion q = normalize(*this);
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float m00 = 1 - 2 * (yy + zz), m01 = 2 * (xy - wz), m02 = 2 * (xz + wy);
  float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz), m12 = 2 * (yz - wx);
  float m22 = 1 - 2 * (xx + yy);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  float sx = Mathf::clamp(-m12, -1.0f, 1.0f);
  float ax, ay, az;
  // The limit is reached about 0.26 degrees short of straight up or down; beyond it x snaps to 90
  // or -90.
  if (std::fabs(sx) < 0.99999f) {
    ax = std::asin(sx);
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // Gimbal lock: only y -/+ z is defined; put it all in y.
    ax = sx > 0 ? Mathf::pi / 2 : -Mathf::pi / 2;
    ay = sx > 0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    az = 0;
  }
  return {wrap360(ax * Mathf::rad2Deg), wrap360(ay * Mathf::rad2Deg), wrap360(az * Mathf::rad2Deg)};
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0) return identity();
  float d = Vector3::dot(a, b);
  // For nearly opposite directions both the cross product and 1 + d vanish, leaving nothing to
  // normalize. Any perpendicular axis serves for the half turn; x is tried first, and y when a
  // lies along x.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::cross(a, b);
  // The cross product has length sin and 1 + d is 1 + cos, which together point along the
  // half-angle quaternion. At a right angle both are 1, so normalizing gives 45 degrees, half of
  // 90.
  return normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
  if (forward.sqrMagnitude() < 1e-12f) {
    Log::info("Look rotation viewing vector is zero");
    return identity();
  }
  Vector3 zs = forward.normalized();
  if (zs.sqrMagnitude() == 0) zs = forward / forward.magnitude();
  Vector3 xs = Vector3::cross(up, zs);
  // With up parallel to the view direction there is no sideways axis, so the shortest turn is used
  // and up is ignored.
  if (xs.sqrMagnitude() < 1e-12f) return fromToRotation(Vector3::forward(), zs);
  xs = xs / xs.magnitude();
  Vector3 ys = Vector3::cross(zs, xs);
  return fromBasis(xs, ys, zs);
}

float Quaternion::angle(Quaternion a, Quaternion b) {
  // Capping at 1 keeps rounding from taking acos out of its domain.
  float d = std::fmin(std::fabs(dot(a, b)), 1.0f);
  return a == b ? 0.0f : std::acos(d) * 2.0f * Mathf::rad2Deg;
}

Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // At small angles sin(theta) nears zero and the weights below lose precision, while the straight
  // blend is almost identical. The limit corresponds to rotations about 3.6 degrees apart.
  if (d > 0.9995f) return lerpUnclamped(a, b, t);
  float theta = std::acos(Mathf::clamp(d, -1.0f, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::lerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return normalize(
      {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

// Turns by a share of the remaining angle: 30 degrees out of 90 gives t = 1/3. Capping t at 1
// prevents overshoot, and the zero check avoids dividing by zero.
Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float a = angle(from, to);
  if (a == 0) return to;
  return slerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / a));
}

}  // namespace platform
