#include "field/core/chunkMesh.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/core/mathf.h"

namespace field {

using platform::Vector2;
using platform::Vector3;

namespace {

// The wall shading of one vertex: its normal leans toward the light point, and its first
// texture coordinate runs along the wall.
inline void shadeWall(Vector3 w, Vector3& normal, Vector2& uv) {
  const Vector3 m = (wallLightPoint - w).normalized();
  normal = m;
  const Vector2 ab = Vector2{m.x, m.y}.normalized();
  uv = {platform::Mathf::abs(ab.y) * w.x + platform::Mathf::abs(ab.x) * w.y, w.y};
}

}  // namespace

float measureTextureScale(const std::vector<Vector3>& vertices) {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const Vector3& v : vertices) {
    minX = platform::Mathf::min(minX, v.x);
    maxX = platform::Mathf::max(maxX, v.x);
    minY = platform::Mathf::min(minY, v.y);
    maxY = platform::Mathf::max(maxY, v.y);
  }
  return platform::Mathf::max(maxX - minX, maxY - minY);
}

void ChunkMeshBuilder::triangulate(const Path& outline, const Paths& holes) {
  loops_.resize(1 + holes.size());
  toWorldPoints(outline, loops_[0]);
  for (size_t h = 0; h < holes.size(); ++h) toWorldPoints(holes[h], loops_[h + 1]);

  if (holes.empty()) {
    triangulator_.triangulate(loops_[0], triangulation_);
  } else {
    triangulation_ = triangulateWithHoles(outline, holes);
  }
}

void ChunkMeshBuilder::fillSurface(float& size, SurfaceMeshData& out) const {
  out.area = triangulation_.area;
  out.triangles = triangulation_.indices;

  size_t n = 0;
  for (const auto& loop : loops_) n += loop.size();
  out.vertices.resize(n);
  size_t k = 0;
  for (const auto& loop : loops_) {
    for (Vector2 p : loop) out.vertices[k++] = {p.x, 1.0f, p.y};
  }
  // The negated forward axis, as the surface has always carried.
  out.normals.assign(n, -Vector3::forward());

  if (size == 0) size = measureTextureScale(out.vertices);
  out.uv.resize(n);
  const float half = size / 2.0f;
  for (size_t i = 0; i < n; ++i) {
    // The second coordinate reads the height, not z: constant over a chunk.
    out.uv[i] = {(out.vertices[i].x + half) / size, (out.vertices[i].y + half) / size};
  }
}

void ChunkMeshBuilder::fillSurface(float& size, platform::Mesh& mesh) const {
  mesh.rebuild([&](platform::Mesh::Channels& c) {
    c.triangles.assign(triangulation_.indices.begin(), triangulation_.indices.end());
    size_t n = 0;
    for (const auto& loop : loops_) n += loop.size();
    c.vertices.resize(n);
    size_t k = 0;
    for (const auto& loop : loops_)
      for (Vector2 p : loop) c.vertices[k++] = {p.x, 1.0f, p.y};
    c.normals.assign(n, -Vector3::forward());
    if (size == 0) size = measureTextureScale(c.vertices);
    c.uv.resize(n);
    const float half = size / 2.0f;
    for (size_t i = 0; i < n; ++i)
      c.uv[i] = {(c.vertices[i].x + half) / size, (c.vertices[i].y + half) / size};
    c.uv2.clear();
    c.colors.clear();
  });
}

void ChunkMeshBuilder::buildSurface(const Shape& shape, float& size, SurfaceMeshData& out) {
  triangulate(shape);
  fillSurface(size, out);
}

void ChunkMeshBuilder::buildWalls(const std::vector<std::vector<Vector2>>& loops, float chunkDepth,
                                  WallMeshData& out) {
  int total = 0;
  for (const auto& loop : loops) total += static_cast<int>(loop.size());
  out.vertices.resize(2 * static_cast<size_t>(total));
  int offset = 0;
  for (const auto& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      out.vertices[offset + i] = {loop[i].x, 1.0f, loop[i].y};
      out.vertices[total + offset + i] = {loop[i].x, -chunkDepth, loop[i].y};
    }
    offset += static_cast<int>(loop.size());
  }

  // Two triangles per edge; each loop closes on itself.
  out.triangles.clear();
  out.triangles.reserve(6 * static_cast<size_t>(total));
  offset = 0;
  for (const auto& loop : loops) {
    const int n = static_cast<int>(loop.size());
    for (int k = 0; k < n; ++k) {
      int a = offset + k, b = offset + (k + 1) % n;
      out.triangles.insert(out.triangles.end(), {a, b, total + a, b, total + b, total + a});
    }
    offset += n;
  }

  out.normals.resize(out.vertices.size());
  out.uv.resize(out.vertices.size());
  for (size_t i = 0; i < out.vertices.size(); ++i) shadeWall(out.vertices[i], out.normals[i], out.uv[i]);
}

namespace {

// A world point's bits, for finding the same point again exactly.
std::uint64_t pointKey(Vector2 p) {
  return std::uint64_t{std::bit_cast<std::uint32_t>(p.x)} << 32 | std::bit_cast<std::uint32_t>(p.y);
}

}  // namespace

void ChunkMeshBuilder::rebuildWalls(const std::vector<std::vector<Vector2>>& previous, float chunkDepth,
                                    platform::Mesh& walls) {
  // A wall vertex's shading depends on nothing but where it stands, and a cut moves only the few
  // points near it: every point that was there before, in any loop and at any place, keeps its
  // shading, found by its bits in a small hash table, and only the new points are worked out.
  int previousTotal = 0;
  for (const auto& loop : previous) previousTotal += static_cast<int>(loop.size());
  const bool comparable = previousTotal > 0 && walls.vertexCount() == 2 * previousTotal &&
                          walls.normals().size() == walls.uv().size() &&
                          static_cast<int>(walls.normals().size()) == 2 * previousTotal;
  keptNormals_.clear();
  keptUv_.clear();
  keptAt_.clear();
  std::uint64_t mask = 0;
  if (comparable) {
    keptNormals_.assign(walls.normals().begin(), walls.normals().end());
    keptUv_.assign(walls.uv().begin(), walls.uv().end());
    keptAt_.assign(std::bit_ceil(2 * static_cast<std::size_t>(previousTotal)), KeptSlot{0, -1});
    mask = keptAt_.size() - 1;
    int index = 0;
    for (const auto& loop : previous) {
      for (Vector2 p : loop) {
        const std::uint64_t key = pointKey(p);
        std::uint64_t at = (key * 0x9E3779B97F4A7C15ull) >> 32 & mask;
        while (keptAt_[at].index >= 0 && keptAt_[at].key != key) at = (at + 1) & mask;
        if (keptAt_[at].index < 0) keptAt_[at] = {key, index};
        ++index;
      }
    }
  }
  auto keptIndexOf = [&](Vector2 p) {
    if (keptAt_.empty()) return -1;
    const std::uint64_t key = pointKey(p);
    for (std::uint64_t at = (key * 0x9E3779B97F4A7C15ull) >> 32 & mask;; at = (at + 1) & mask) {
      if (keptAt_[at].index < 0) return -1;
      if (keptAt_[at].key == key) return keptAt_[at].index;
    }
  };
  walls.rebuild([&](platform::Mesh::Channels& c) {
    int total = 0;
    for (const auto& loop : loops_) total += static_cast<int>(loop.size());
    c.vertices.resize(2 * static_cast<size_t>(total));
    c.normals.resize(c.vertices.size());
    c.uv.resize(c.vertices.size());
    c.triangles.resize(6 * static_cast<size_t>(total));
    c.uv2.clear();
    c.colors.clear();
    int* tri = c.triangles.data();
    int offset = 0;
    for (const auto& loop : loops_) {
      const int n = static_cast<int>(loop.size());
      for (int i = 0; i < n; ++i) {
        const int top = offset + i, bottom = total + offset + i;
        c.vertices[top] = {loop[i].x, 1.0f, loop[i].y};
        c.vertices[bottom] = {loop[i].x, -chunkDepth, loop[i].y};
        if (const int from = keptIndexOf(loop[i]); from >= 0) {
          c.normals[top] = keptNormals_[from];
          c.uv[top] = keptUv_[from];
          c.normals[bottom] = keptNormals_[previousTotal + from];
          c.uv[bottom] = keptUv_[previousTotal + from];
        } else {
          shadeWall(c.vertices[top], c.normals[top], c.uv[top]);
          shadeWall(c.vertices[bottom], c.normals[bottom], c.uv[bottom]);
        }
      }
      // Two triangles per edge; each loop closes on itself.
      for (int k = 0; k < n; ++k) {
        const int a = offset + k, b = offset + (k + 1 == n ? 0 : k + 1);
        *tri++ = a;
        *tri++ = b;
        *tri++ = total + a;
        *tri++ = b;
        *tri++ = total + b;
        *tri++ = total + a;
      }
      offset += n;
    }
  });
}

void ChunkMeshBuilder::buildWalls(const std::vector<Vector2>& poly, float chunkDepth, WallMeshData& out) {
  buildWalls(std::vector<std::vector<Vector2>>{poly}, chunkDepth, out);
}

SurfaceMeshData buildSurfaceMesh(const Shape& shape, float& size) {
  SurfaceMeshData out;
  ChunkMeshBuilder().buildSurface(shape, size, out);
  return out;
}

WallMeshData buildWallMesh(const std::vector<Vector2>& poly, float chunkDepth) {
  WallMeshData out;
  ChunkMeshBuilder::buildWalls(poly, chunkDepth, out);
  return out;
}

void applySurface(SurfaceMeshData data, platform::Mesh& mesh) {
  // Setting the vertices recalculates the bounds already; they depend on nothing else, so they
  // are up to date once the texture coordinates are in.
  mesh.setVertices(std::move(data.vertices));
  mesh.setTriangles(std::move(data.triangles));
  mesh.setNormals(std::move(data.normals));
  mesh.setUv(std::move(data.uv));
}

void applyWalls(WallMeshData data, platform::Mesh& mesh) {
  mesh.setVertices(std::move(data.vertices));
  mesh.setTriangles(std::move(data.triangles));
  mesh.setNormals(std::move(data.normals));
  mesh.setUv(std::move(data.uv));
}

}  // namespace field
