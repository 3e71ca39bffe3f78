/*
 * Builds two meshes in code, a capped cylinder and a flat ring. Both raise the segment count to at
 * least 3, walk round the circle pushing vertices and normals in step, then add triangles as
 * indices into those lists and move the lists into a new Mesh. The index arithmetic depends on the
 * order of the pushes, so a vertex loop and its triangle loop must change together.
 */
#include "game/shapes.h"

#include <cmath>

#include "platform/core/mathf.h"

namespace grazers::shapes {

using namespace platform;

MeshPtr cylinder(int segments) {
  segments = segments < 3 ? 3 : segments;
  std::vector<Vector3> v, n;
  std::vector<int> t;
  auto at = [&](int i) {
    float a = 2 * Mathf::pi * i / segments;
    return Vector2{std::sin(a) * 0.5f, std::cos(a) * 0.5f};
  };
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
    // Bottom vertices sit at even indices and top ones just after; the modulo closes the wall, so
    // with 8 segments the last has a = 14, b = 0.
    int a = 2 * i, b = 2 * ((i + 1) % segments);
    // Clockwise seen from outside.
    t.insert(t.end(), {a, b + 1, a + 1, a, b, b + 1});
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? 0.5f : -0.5f;
    Vector3 normal{0, cap ? 1.0f : -1.0f, 0};
    int centre = static_cast<int>(v.size());
    v.push_back({0, y, 0});
    n.push_back(normal);
    for (int i = 0; i < segments; ++i) {
      Vector2 p = at(i);
      v.push_back({p.x, y, p.y});
      n.push_back(normal);
    }
    for (int i = 0; i < segments; ++i) {
      int a = centre + 1 + i, b = centre + 1 + (i + 1) % segments;
      // The caps face opposite ways, so the bottom one swaps a and b to keep its winding clockwise
      // from outside.
      if (cap)
        t.insert(t.end(), {centre, a, b});
      else
        t.insert(t.end(), {centre, b, a});
    }
  }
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
    // Two triangles fill each segment, sharing the edge from i0 to o1.
    t.insert(t.end(), {o0, o1, i0, i0, o1, i1});
  }
  auto m = std::make_shared<Mesh>("ring");
  m->setVertices(std::move(v));
  m->setNormals(std::move(n));
  m->setTriangles(std::move(t));
  return m;
}

}  // namespace grazers::shapes
