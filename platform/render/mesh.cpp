#include "platform/render/mesh.h"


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
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (const auto& v : vertices_) {
    mn = Vector3::min(mn, v);
    mx = Vector3::max(mx, v);
  }
  bounds_ = Bounds::fromMinMax(mn, mx);
}

void Mesh::recalculateNormals() {
  std::vector<Vector3> n(vertices_.size());
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount() || b >= vertexCount() || c >= vertexCount()) continue;
    // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out of the front.
    Vector3 f = Vector3::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    n[a] += f;
    n[b] += f;
    n[c] += f;
  }
  for (auto& v : n) v = v.normalized();
  normals_ = std::move(n);
  touch();
}

}  // namespace platform
