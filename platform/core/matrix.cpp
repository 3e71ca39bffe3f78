/*
 * Builds transforms, combines them and applies them to points and directions. The affine builders
 * start from the identity that a default Matrix4x4 holds and overwrite only what differs, while
 * perspective and the product start from zero. Code goes through m(row, col), except inverse,
 * which indexes the column-major array directly. Vectors are columns, so in a product the
 * right-hand matrix acts first.
 */
#include "platform/core/matrix.h"

#include <cmath>

namespace platform {

Matrix4x4 Matrix4x4::translate(Vector3 t) {
  Matrix4x4 r;
  r.m(0, 3) = t.x;
  r.m(1, 3) = t.y;
  r.m(2, 3) = t.z;
  return r;
}

// Expects a unit quaternion, since nothing here normalizes it; another length would distort the
// result. For 90 degrees about y, y and w are about 0.7071, so yy and wy are 0.5, m(0, 2) is 1 and
// m(2, 0) is -1: +z turns to +x.
Matrix4x4 Matrix4x4::rotate(Quaternion q) {
  Matrix4x4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m(0, 0) = 1 - 2 * (yy + zz);
  r.m(0, 1) = 2 * (xy - wz);
  r.m(0, 2) = 2 * (xz + wy);
  r.m(1, 0) = 2 * (xy + wz);
  r.m(1, 1) = 1 - 2 * (xx + zz);
  r.m(1, 2) = 2 * (yz - wx);
  r.m(2, 0) = 2 * (xz - wy);
  r.m(2, 1) = 2 * (yz + wx);
  r.m(2, 2) = 1 - 2 * (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::scale(Vector3 s) {
  Matrix4x4 r;
  r.m(0, 0) = s.x;
  r.m(1, 1) = s.y;
  r.m(2, 2) = s.z;
  return r;
}

// Gives translate(t) * rotate(q) * scale(s) without two full products. Scaling on the right
// multiplies whole columns, so column 0 takes s.x, and the translation is written afterwards,
// unscaled.
Matrix4x4 Matrix4x4::trs(Vector3 t, Quaternion q, Vector3 s) {
  Matrix4x4 r = rotate(q);
  for (int row = 0; row < 3; ++row) {
    r.m(row, 0) *= s.x;
    r.m(row, 1) *= s.y;
    r.m(row, 2) *= s.z;
  }
  r.m(0, 3) = t.x;
  r.m(1, 3) = t.y;
  r.m(2, 3) = t.z;
  return r;
}

// The view looks down -z, and the -1 in the bottom row makes clip w equal to -z, which the later
// divide uses for foreshortening. Depth runs from -1 at the near plane to 1 at the far one: with
// planes 1 and 3, z = -3 gives (6 - 3) / 3 = 1. The planes must differ and aspect must not be
// zero.
Matrix4x4 Matrix4x4::perspective(float fovY, float aspect, float zNear, float zFar) {
  Matrix4x4 r = zero();
  float f = 1.0f / std::tan(fovY * Mathf::deg2Rad * 0.5f);
  r.m(0, 0) = f / aspect;
  r.m(1, 1) = f;
  r.m(2, 2) = (zFar + zNear) / (zNear - zFar);
  r.m(2, 3) = 2 * zFar * zNear / (zNear - zFar);
  r.m(3, 2) = -1;
  return r;
}

// Each axis gets a scale and an offset that take its range to -1..1. With l = 0 and rt = 10 the
// scale is 0.2 and the offset -1, so x = 10 lands on 1. Opposite bounds must differ, or the
// divisions fail.
Matrix4x4 Matrix4x4::ortho(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r;
  r.m(0, 0) = 2 / (rt - l);
  r.m(1, 1) = 2 / (t - b);
  r.m(2, 2) = -2 / (f - n);
  r.m(0, 3) = -(rt + l) / (rt - l);
  r.m(1, 3) = -(t + b) / (t - b);
  r.m(2, 3) = -(f + n) / (f - n);
  return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r = Matrix4x4::zero();
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m(rr, k) * b.m(k, c);
      r.m(rr, c) = s;
    }
  return r;
}

Vector4 Matrix4x4::operator*(Vector4 p) const {
  Vector4 r;
  for (int rr = 0; rr < 4; ++rr) r[rr] = m(rr, 0) * p.x + m(rr, 1) * p.y + m(rr, 2) * p.z + m(rr, 3) * p.w;
  return r;
}

// The point enters with w = 1 so that translation applies. A result with w = 0 has no finite
// position, as for a point in the camera plane of a perspective matrix, and is returned undivided.
Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
  if (r.w == 0) return {r.x, r.y, r.z};
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// Agrees with multiplyPoint only while the bottom row is 0, 0, 0, 1; a projection needs the other
// method.
Vector3 Matrix4x4::multiplyPoint3x4(Vector3 p) const {
  return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
          m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
          m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3)};
}

// Leaves out the translation column, as if w were 0, so moving an object does not change its
// directions. Scale still applies, so a unit vector may not stay unit length.
Vector3 Matrix4x4::multiplyVector(Vector3 d) const {
  return {m(0, 0) * d.x + m(0, 1) * d.y + m(0, 2) * d.z, m(1, 0) * d.x + m(1, 1) * d.y + m(1, 2) * d.z,
          m(2, 0) * d.x + m(2, 1) * d.y + m(2, 2) * d.z};
}

Matrix4x4 Matrix4x4::inverse() const {
  // Cofactor expansion on the column-major array (the classic MESA gluInvertMatrix).
  const auto& a = v;
  std::array<float, 16> inv;
  // The cofactors are stored already transposed, in the same column-major order as the input, so
  // dividing by the determinant is all that remains. The signs and index pairs depend on that
  // layout.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first column, reusing four cofactors computed above.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // A singular matrix (a zero scale) has no inverse; the zero matrix says so without NaNs.
  if (det == 0) return zero();
  Matrix4x4 r;
  for (int i = 0; i < 16; ++i) r.v[i] = inv[i] / det;
  return r;
}

}  // namespace platform
