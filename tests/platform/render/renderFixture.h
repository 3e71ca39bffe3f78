#pragma once
// Shared helpers for the render tests: small meshes, a fresh screen and clock, and a reader of
// the triangles a NullBackend was asked to draw (from the bytes it was sent).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "support/freshState.h"

namespace test {

using namespace platform;

using RenderTest = FreshTest;

// A flat n-gon at height y around (cx, cz), triangulated as a fan, clockwise seen from above.
// An unlit material of one colour: what a surface looks like without any shading of its own.
inline MaterialPtr flatMaterial(Color c) {
  auto m = std::make_shared<Material>(Shaders::unlitTexture());
  m->setColor(c);
  return m;
}

inline MeshPtr polygonMesh(int n, float cx, float cz, float radius, float y = 1.0f) {
  auto m = std::make_shared<Mesh>("poly");
  std::vector<Vector3> v;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  for (int i = 0; i < n; ++i) {
    float a = -2.0f * Mathf::pi * i / n;  // clockwise seen from +y in a left-handed frame
    v.push_back({cx + radius * std::cos(a), y, cz + radius * std::sin(a)});
    normals.push_back({0, 1, 0});
    uv.push_back({static_cast<float>(i) / n, 0.5f});
  }
  std::vector<int> t;
  for (int i = 1; i + 1 < n; ++i) t.insert(t.end(), {0, i, i + 1});
  m->setVertices(v);
  m->setTriangles(t);
  m->setNormals(normals);
  m->setUv(uv);
  return m;
}

// The unit square of a grass cell at height 1, as the field builds it (front face up).
inline MeshPtr cellMesh(float x, float z, float w = 1.0f) {
  auto m = std::make_shared<Mesh>("Mesh");
  m->setVertices({{x, 1, z}, {x + w, 1, z}, {x + w, 1, z + w}, {x, 1, z + w}});
  m->setTriangles({3, 2, 1, 1, 0, 3});
  m->setNormals(std::vector<Vector3>(4, Vector3{0, 0, -1}));
  m->setUv({{0.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}});
  return m;
}

// The wall band under a cell, from height 1 down to -depth, facing out.
inline MeshPtr wallMesh(float x, float z, float w = 1.0f, float depth = 1.0f) {
  auto m = std::make_shared<Mesh>("bevel");
  std::vector<Vector3> top = {{x, 1, z}, {x + w, 1, z}, {x + w, 1, z + w}, {x, 1, z + w}};
  std::vector<Vector3> v = top;
  for (auto p : top) v.push_back({p.x, -depth, p.z});
  std::vector<int> t;
  for (int k = 0; k < 4; ++k) {
    int k1 = (k + 1) % 4;
    t.insert(t.end(), {k, k1, 4 + k, k1, 4 + k1, 4 + k});
  }
  m->setVertices(v);
  m->setTriangles(t);
  std::vector<Vector3> n;
  for (auto p : v) n.push_back((Vector3{20, 70, 24} - p).normalized());
  m->setNormals(n);
  std::vector<Vector2> uv;
  for (auto p : v) uv.push_back({p.x + p.z, p.y});
  m->setUv(uv);
  return m;
}

// A triangle as nine coordinates rounded to 1e-3, rotated so its smallest corner comes first
// (winding kept), so lists can be compared as sorted multisets.
using Tri = std::array<long, 9>;
inline Tri makeTri(Vector3 a, Vector3 b, Vector3 c) {
  auto q = [](float f) { return std::lround(f * 1000.0f); };
  std::array<std::array<long, 3>, 3> p = {
      {{q(a.x), q(a.y), q(a.z)}, {q(b.x), q(b.y), q(b.z)}, {q(c.x), q(c.y), q(c.z)}}};
  int first = static_cast<int>(std::min_element(p.begin(), p.end()) - p.begin());
  Tri t{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) t[i * 3 + k] = p[(first + i) % 3][k];
  return t;
}

// Every triangle that the backend's draws of the last frame name, in world space. Triangles
// with three equal indices are the batches' unused space and are skipped; outline passes too.
inline std::vector<Tri> drawnTriangles(const NullBackend& nb) {
  std::vector<Tri> out;
  for (const auto& d : nb.draws()) {
    if (d.shader == Shaders::outlinePass().get()) continue;
    const auto& vb = nb.contents(d.vertices);
    const auto& ib = nb.contents(d.indices);
    auto vertex = [&](std::uint32_t i) {
      Vertex v;
      std::memcpy(&v, vb.data() + static_cast<std::size_t>(i) * sizeof(Vertex), sizeof(Vertex));
      return d.model.multiplyPoint3x4(v.position);
    };
    for (std::uint32_t k = d.firstIndex; k + 2 < d.firstIndex + d.indexCount; k += 3) {
      std::uint32_t i[3];
      std::memcpy(i, ib.data() + static_cast<std::size_t>(k) * 4, sizeof i);
      if (i[0] == i[1] && i[1] == i[2]) continue;
      out.push_back(makeTri(vertex(i[0]), vertex(i[1]), vertex(i[2])));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// What a renderer should put on screen: its mesh's triangles placed by its transform.
inline void expectedTriangles(const Mesh& m, const Matrix4x4& world, std::vector<Tri>& out) {
  const auto& v = m.vertices();
  const auto& t = m.triangles();
  for (std::size_t k = 0; k + 2 < t.size(); k += 3)
    out.push_back(makeTri(world.multiplyPoint3x4(v[t[k]]), world.multiplyPoint3x4(v[t[k + 1]]),
                          world.multiplyPoint3x4(v[t[k + 2]])));
}

}  // namespace test
