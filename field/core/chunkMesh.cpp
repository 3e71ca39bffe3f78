/*
 * Turns a chunk's outline and holes into triangles, normals and texture coordinates for its top
 * surface and walls. triangulate() leaves the world points and indices in the builder, and
 * fillSurface() and rebuildWalls() read them, so it has to run first; the static buildWalls()
 * works only from the loops it is given. Vertices follow loop order, and walls hold a second,
 * lower copy of all points after the upper ones. One set of functions fills plain data to be
 * applied later, the other writes into a mesh in place.
 */
#include "field/core/chunkMesh.h"

#include <algorithm>

#include "platform/core/mathf.h"

namespace field {

using platform::Vector2;
using platform::Vector3;

namespace {

// The wall shading of one vertex: its normal leans toward the light point, and its first
// texture coordinate runs along the wall.
inline void shadeWall(Vector3 w, Vector3& normal, Vector2& uv) {
  // Both results depend on the vertex position alone, which is what lets rebuildWalls keep them
  // for a loop whose points and depth are unchanged. With ab = (0.6, 0.8), the first coordinate is
  // 0.8 times x plus 0.6 times the height.
  const Vector3 m = (wallLightPoint - w).normalized();
  normal = m;
  const Vector2 ab = Vector2{m.x, m.y}.normalized();
  uv = {platform::Mathf::abs(ab.y) * w.x + platform::Mathf::abs(ab.x) * w.y, w.y};
}

}  // namespace

float measureTextureScale(const std::vector<Vector3>& vertices) {
  // Starting from 0 keeps the origin in the box: x from 5 to 8 at height 1 measures 8, not 3.
  // Surface vertices at height 1 therefore give at least 1, and only an empty list gives 0.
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
  // fillSurface lays out vertices in this order, so the triangle indices from either branch must
  // count the points the same way.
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
  // With a size of 8, x from -4 to 4 maps to 0 to 1, and the height of 1 gives 5 / 8 = 0.625.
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
    // The mesh is reused, and values left from an earlier build would not match the new vertex
    // count.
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
  // The bottom copy of point i sits at total + i. Loops of 4 and 3 points make total 7, so the
  // second loop has tops 4 to 6 and bottoms 11 to 13.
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
      // For a single loop of 4, the last edge has a = 3 and b = 0 and gives (3, 0, 7) and (0, 4,
      // 7). An empty loop never gets here, so the remainder by n is never taken with zero.
      int a = offset + k, b = offset + (k + 1) % n;
      out.triangles.insert(out.triangles.end(), {a, b, total + a, b, total + b, total + a});
    }
    offset += n;
  }

  out.normals.resize(out.vertices.size());
  out.uv.resize(out.vertices.size());
  for (size_t i = 0; i < out.vertices.size(); ++i) shadeWall(out.vertices[i], out.normals[i], out.uv[i]);
}

void ChunkMeshBuilder::rebuildWalls(const std::vector<std::vector<Vector2>>& previous, float chunkDepth,
                                    platform::Mesh& walls) {
  // Where each previous loop's walls start, to find a loop that is still there.
  int previousTotal = 0;
  for (const auto& loop : previous) previousTotal += static_cast<int>(loop.size());
  // The offsets below are only valid if the mesh really holds walls for these previous loops. When
  // the counts disagree, nothing is kept and each loop is shaded afresh.
  const bool comparable = walls.vertexCount() == 2 * previousTotal &&
                          walls.normals().size() == walls.uv().size() &&
                          static_cast<int>(walls.normals().size()) == 2 * previousTotal;
  std::vector<int>& keptFrom = keptFrom_;
  keptFrom.assign(loops_.size(), -1);
  keptNormals_.clear();
  keptUv_.clear();
  if (comparable) {
    std::vector<char>& taken = taken_;
    taken.assign(previous.size(), 0);
    for (size_t i = 0; i < loops_.size(); ++i) {
      int offset = 0;
      for (size_t j = 0; j < previous.size(); offset += static_cast<int>(previous[j].size()), ++j) {
        // Points are compared in order, so the same ring starting at another point does not match.
        // Marking loops as taken pairs each old loop with one new loop at most, even when two are
        // identical.
        if (taken[j] || previous[j].size() != loops_[i].size() || previous[j] != loops_[i]) continue;
        taken[j] = 1;
        keptFrom[i] = offset;
        break;
      }
    }
    // The kept shading, tops then bottoms per loop, copied out before the channels are overwritten.
    for (size_t i = 0; i < loops_.size(); ++i) {
      if (keptFrom[i] < 0) continue;
      const size_t n = loops_[i].size();
      // If the second of old loops of 4 and 3 points is kept, its offset is 4 and entries 4 to 6,
      // then 11 to 13, are copied.
      for (int half : {0, previousTotal}) {
        const size_t from = static_cast<size_t>(half + keptFrom[i]);
        keptNormals_.insert(keptNormals_.end(), walls.normals().begin() + from,
                            walls.normals().begin() + from + n);
        keptUv_.insert(keptUv_.end(), walls.uv().begin() + from, walls.uv().begin() + from + n);
      }
    }
  }
  walls.rebuild([&](platform::Mesh::Channels& c) {
    int total = 0;
    for (const auto& loop : loops_) total += static_cast<int>(loop.size());
    c.vertices.resize(2 * static_cast<size_t>(total));
    c.normals.resize(c.vertices.size());
    c.uv.resize(c.vertices.size());
    c.triangles.resize(6 * static_cast<size_t>(total));
    c.uv2.clear();
    c.colors.clear();
    // Each point starts one edge of six indices, so the writes through this pointer exactly fill
    // the 6 * total reserved above.
    int* tri = c.triangles.data();
    int offset = 0;
    // Read position in the kept arrays. It stays right only while this loop visits loops and
    // halves in the order they were stored above.
    size_t kept = 0;
    for (size_t l = 0; l < loops_.size(); ++l) {
      const auto& loop = loops_[l];
      const int n = static_cast<int>(loop.size());
      for (int i = 0; i < n; ++i) {
        c.vertices[offset + i] = {loop[i].x, 1.0f, loop[i].y};
        c.vertices[total + offset + i] = {loop[i].x, -chunkDepth, loop[i].y};
      }
      // If the first loop grows from 4 to 6 points, total is 9 and the kept loop of 3 moves to
      // tops 6 to 8 and bottoms 15 to 17. Fresh shading reads the positions just written, so those
      // must come first.
      for (int half : {0, total}) {
        if (keptFrom[l] >= 0) {
          std::copy(keptNormals_.begin() + kept, keptNormals_.begin() + kept + n,
                    c.normals.begin() + half + offset);
          std::copy(keptUv_.begin() + kept, keptUv_.begin() + kept + n, c.uv.begin() + half + offset);
          kept += n;
        } else {
          for (int i = 0; i < n; ++i)
            shadeWall(c.vertices[half + offset + i], c.normals[half + offset + i], c.uv[half + offset + i]);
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
  // A size of 0 comes back to the caller as the measured scale, to be passed in again for later
  // builds.
  ChunkMeshBuilder().buildSurface(shape, size, out);
  return out;
}

WallMeshData buildWallMesh(const std::vector<Vector2>& poly, float chunkDepth) {
  WallMeshData out;
  ChunkMeshBuilder::buildWalls(poly, chunkDepth, out);
  return out;
}

// The area is not handed to the mesh, so a caller that needs it must read it before moving the
// data in.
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
