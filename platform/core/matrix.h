#pragma once
// 4x4 matrices, column-major storage (as OpenGL takes them); m(row, col) reads an element.
// Points are column vectors: world = M * local.
#include <array>

#include "platform/core/quaternion.h"

namespace platform {

struct Matrix4x4 {
  std::array<float, 16> v{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 zero() {
    Matrix4x4 r;
    r.v.fill(0);
    return r;
  }
  static Matrix4x4 translate(Vector3 t);
  static Matrix4x4 rotate(Quaternion q);
  static Matrix4x4 scale(Vector3 s);
  static Matrix4x4 trs(Vector3 t, Quaternion q, Vector3 s);
  static Matrix4x4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  // Maps x in [left, right], y in [bottom, top], z in [-zNear, -zFar] (view space looks down -z) to clip
  // space.
  static Matrix4x4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  float& m(int row, int col) { return v[col * 4 + row]; }
  float m(int row, int col) const { return v[col * 4 + row]; }

  Matrix4x4 inverse() const;

  // Full projective transform with the divide by w.
  Vector3 multiplyPoint(Vector3 p) const;
  // Affine only: ignores the bottom row.
  Vector3 multiplyPoint3x4(Vector3 p) const;
  Vector3 multiplyVector(Vector3 d) const;
  Vector4 operator*(Vector4 p) const;

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
};

}  // namespace platform
