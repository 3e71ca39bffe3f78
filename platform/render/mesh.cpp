#include "platform/render/mesh.h"

#include <limits>

namespace platform {

void Bounds::encapsulate(Vector3 p) {
  Vector3 mn = Vector3::min(min(), p), mx = Vector3::max(max(), p);
  *this = fromMinMax(mn, mx);
}

bool Bounds::contains(Vector3 p) const {
  Vector3 mn = min(), mx = max();
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

void Mesh::touch() {
  // Versions are unique across all meshes, so a holder that swaps one mesh for another also
  // sees a change.
  static std::uint64_t counter = 0;
  version_ = ++counter;
  watchers_.notify(Change::Content);
}

void Mesh::setVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  recalculateBounds();
  touch();
}
void Mesh::setTriangles(std::vector<int> t) {
  triangles_ = std::move(t);
  touch();
}
void Mesh::setNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  touch();
}
void Mesh::setUv(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  touch();
}
void Mesh::setUv2(std::vector<Vector2> uv2) {
  uv2_ = std::move(uv2);
  touch();
}
void Mesh::setColors(std::vector<Color> c) {
  colors_ = std::move(c);
  touch();
}

void Mesh::clear() {
  vertices_.clear();
  triangles_.clear();
  normals_.clear();
  uv_.clear();
  uv2_.clear();
  colors_.clear();
  bounds_ = {};
  touch();
}

void Mesh::recalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Plain comparisons, which a NaN coordinate fails and so leaves out, as fmin and fmax would;
  // only a mesh with no finite value on an axis differs (infinite bounds there instead of NaN).
  constexpr float inf = std::numeric_limits<float>::infinity();
  float x0 = inf, y0 = inf, z0 = inf, x1 = -inf, y1 = -inf, z1 = -inf;
  for (const Vector3& v : vertices_) {
    x0 = v.x < x0 ? v.x : x0;
    y0 = v.y < y0 ? v.y : y0;
    z0 = v.z < z0 ? v.z : z0;
    x1 = v.x > x1 ? v.x : x1;
    y1 = v.y > y1 ? v.y : y1;
    z1 = v.z > z1 ? v.z : z1;
  }
  bounds_ = Bounds::fromMinMax({x0, y0, z0}, {x1, y1, z1});
}

}  // namespace platform
