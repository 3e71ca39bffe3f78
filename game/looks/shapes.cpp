#include "game/looks/shapes.h"

#include <cmath>

#include "platform/core/mathf.h"

namespace grazers::shapes {

using namespace platform;

namespace {

Vector2 onCircle(int i, int segments) {
  float a = 2 * Mathf::pi * i / segments;
  return {std::sin(a) * 0.5f, std::cos(a) * 0.5f};
}

// A flat disc of diameter 1 at height y, facing up or down.
void addCap(std::vector<Vector3>& v, std::vector<Vector3>& n, std::vector<int>& t, int segments, float y,
            bool up) {
  Vector3 normal{0, up ? 1.0f : -1.0f, 0};
  int centre = static_cast<int>(v.size());
  v.push_back({0, y, 0});
  n.push_back(normal);
  for (int i = 0; i < segments; ++i) {
    Vector2 p = onCircle(i, segments);
    v.push_back({p.x, y, p.y});
    n.push_back(normal);
  }
  for (int i = 0; i < segments; ++i) {
    int a = centre + 1 + i, b = centre + 1 + (i + 1) % segments;
    if (up)
      t.insert(t.end(), {centre, a, b});
    else
      t.insert(t.end(), {centre, b, a});
  }
}

}  // namespace

MeshPtr cylinder(int segments) {
  segments = segments < 3 ? 3 : segments;
  std::vector<Vector3> v, n;
  std::vector<int> t;
  auto at = [&](int i) { return onCircle(i, segments); };
  // Side: its own vertices, so the normals point outwards and the caps stay flat.
  for (int i = 0; i < segments; ++i) {
    Vector2 p = at(i);
    Vector3 out = Vector3{p.x, 0, p.y}.normalized();
    v.push_back({p.x, -0.5f, p.y});
    v.push_back({p.x, 0.5f, p.y});
    n.push_back(out);
    n.push_back(out);
  }
  for (int i = 0; i < segments; ++i) {
    int a = 2 * i, b = 2 * ((i + 1) % segments);
    // Clockwise seen from outside.
    t.insert(t.end(), {a, b + 1, a + 1, a, b, b + 1});
  }
  addCap(v, n, t, segments, -0.5f, false);
  addCap(v, n, t, segments, 0.5f, true);
  auto m = std::make_shared<Mesh>("cylinder");
  m->setVertices(std::move(v));
  m->setNormals(std::move(n));
  m->setTriangles(std::move(t));
  return m;
}

MeshPtr ring(int segments, float inner) {
  segments = segments < 3 ? 3 : segments;
  std::vector<Vector3> v, n;
  std::vector<int> t;
  for (int i = 0; i < segments; ++i) {
    float a = 2 * Mathf::pi * i / segments;
    float s = std::sin(a), c = std::cos(a);
    v.push_back({s * 0.5f, 0, c * 0.5f});
    v.push_back({s * 0.5f * inner, 0, c * 0.5f * inner});
    n.push_back({0, 1, 0});
    n.push_back({0, 1, 0});
  }
  for (int i = 0; i < segments; ++i) {
    int o0 = 2 * i, i0 = o0 + 1, o1 = 2 * ((i + 1) % segments), i1 = o1 + 1;
    t.insert(t.end(), {o0, o1, i0, i0, o1, i1});
  }
  auto m = std::make_shared<Mesh>("ring");
  m->setVertices(std::move(v));
  m->setNormals(std::move(n));
  m->setTriangles(std::move(t));
  return m;
}

MeshPtr sphere(int segments, int rings) {
  segments = segments < 3 ? 3 : segments;
  rings = rings < 2 ? 2 : rings;
  std::vector<Vector3> v, n;
  std::vector<int> t;
  // Rings from the top pole (j = 0) to the bottom one; each ring has segments + 1 vertices so
  // the seam's texture-free normals stay smooth without special cases.
  for (int j = 0; j <= rings; ++j) {
    float theta = Mathf::pi * j / rings;
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * Mathf::pi * i / segments;
      Vector3 p{std::sin(a) * std::sin(theta), std::cos(theta), std::cos(a) * std::sin(theta)};
      v.push_back(p * 0.5f);
      n.push_back(p);
    }
  }
  int row = segments + 1;
  for (int j = 0; j < rings; ++j) {
    for (int i = 0; i < segments; ++i) {
      int up = j * row + i, lo = (j + 1) * row + i;
      // Clockwise seen from outside, as the cylinder's side.
      t.insert(t.end(), {lo, up + 1, up, lo, lo + 1, up + 1});
    }
  }
  auto m = std::make_shared<Mesh>("sphere");
  m->setVertices(std::move(v));
  m->setNormals(std::move(n));
  m->setTriangles(std::move(t));
  return m;
}

MeshPtr cone(int segments) {
  segments = segments < 3 ? 3 : segments;
  std::vector<Vector3> v, n;
  std::vector<int> t;
  auto dir = [&](float i) {
    float a = 2 * Mathf::pi * i / segments;
    return Vector2{std::sin(a), std::cos(a)};
  };
  // Side: a base pair and a tip of its own per segment, so the tip's normal leans its way.
  for (int i = 0; i < segments; ++i) {
    Vector2 d0 = dir(static_cast<float>(i)), d1 = dir(i + 1.0f), dm = dir(i + 0.5f);
    int b = static_cast<int>(v.size());
    v.push_back({d0.x * 0.5f, -0.5f, d0.y * 0.5f});
    v.push_back({d1.x * 0.5f, -0.5f, d1.y * 0.5f});
    v.push_back({0, 0.5f, 0});
    // Height 1 over radius 0.5: the side's normal is (d, 0.5) normalised.
    n.push_back(Vector3{d0.x, 0.5f, d0.y}.normalized());
    n.push_back(Vector3{d1.x, 0.5f, d1.y}.normalized());
    n.push_back(Vector3{dm.x, 0.5f, dm.y}.normalized());
    t.insert(t.end(), {b, b + 1, b + 2});
  }
  addCap(v, n, t, segments, -0.5f, false);
  auto m = std::make_shared<Mesh>("cone");
  m->setVertices(std::move(v));
  m->setNormals(std::move(n));
  m->setTriangles(std::move(t));
  return m;
}

Builder& Builder::add(const Mesh& piece, Vector3 position, Quaternion rotation, Vector3 scale, Color color) {
  int base = static_cast<int>(vertices_.size());
  const auto& pv = piece.vertices();
  const auto& pn = piece.normals();
  auto inv = [](float s) { return std::abs(s) > 1e-6f ? 1 / s : 0.0f; };
  Vector3 invScale{inv(scale.x), inv(scale.y), inv(scale.z)};
  for (std::size_t i = 0; i < pv.size(); ++i) {
    Vector3 p = pv[i];
    vertices_.push_back(position + rotation * Vector3{p.x * scale.x, p.y * scale.y, p.z * scale.z});
    // Normals take the inverse scale (the inverse transpose of a scale is its inverse).
    Vector3 nn = i < pn.size() ? pn[i] : Vector3{0, 1, 0};
    normals_.push_back(
        (rotation * Vector3{nn.x * invScale.x, nn.y * invScale.y, nn.z * invScale.z}).normalized());
    colors_.push_back(color);
  }
  // A mirroring scale turns the winding over; turn it back so the front stays the front.
  bool mirrored = scale.x * scale.y * scale.z < 0;
  const auto& pt = piece.triangles();
  for (std::size_t i = 0; i + 2 < pt.size(); i += 3) {
    if (mirrored)
      triangles_.insert(triangles_.end(), {base + pt[i], base + pt[i + 2], base + pt[i + 1]});
    else
      triangles_.insert(triangles_.end(), {base + pt[i], base + pt[i + 1], base + pt[i + 2]});
  }
  return *this;
}

MeshPtr Builder::build(std::string name) const {
  auto m = std::make_shared<Mesh>(std::move(name));
  m->setVertices(vertices_);
  m->setNormals(normals_);
  m->setColors(colors_);
  m->setTriangles(triangles_);
  return m;
}

}  // namespace grazers::shapes

namespace grazers::shapes {

platform::MeshPtr box() {
  using platform::Vector3;
  std::vector<Vector3> v, n;
  std::vector<int> t;
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float side : {-1.0f, 1.0f}) {
      const Vector3 normal = axes[a] * side;
      const Vector3 u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
      const int base = static_cast<int>(v.size());
      for (Vector3 c : {(-u - w), (u - w), (u + w), (w - u)}) {
        v.push_back((normal + c) * 0.5f);
        n.push_back(normal);
      }
      int q[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
      // Front faces are wound clockwise seen from outside: the cross product points out.
      if (Vector3::dot(Vector3::cross(v[q[1]] - v[q[0]], v[q[2]] - v[q[0]]), normal) < 0) {
        std::swap(q[1], q[2]);
        std::swap(q[4], q[5]);
      }
      t.insert(t.end(), q, q + 6);
    }
  auto m = std::make_shared<platform::Mesh>("box");
  m->setVertices(std::move(v));
  m->setNormals(std::move(n));
  m->setTriangles(std::move(t));
  m->recalculateBounds();
  return m;
}

}  // namespace grazers::shapes
