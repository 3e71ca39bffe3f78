#include "field/core/chunkMesh.h"

#include "platform/core/mathf.h"

namespace field {

using platform::Vector2;
using platform::Vector3;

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
  for (size_t i = 0; i < out.vertices.size(); ++i) {
    const Vector3 w = out.vertices[i];
    const Vector3 m = (wallLightPoint - w).normalized();
    out.normals[i] = m;
    const Vector2 ab = Vector2{m.x, m.y}.normalized();
    out.uv[i] = {platform::Mathf::abs(ab.y) * w.x + platform::Mathf::abs(ab.x) * w.y, w.y};
  }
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
