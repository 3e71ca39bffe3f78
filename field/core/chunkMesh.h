#pragma once
// Mesh data of a chunk: the grass surface at height 1 filled from the shape, and the wall band that
// drops from every edge of the outline (and of each hole) to the chunk's depth. Pure data; the
// chunk behaviour hands it to its meshes and collider.
#include <vector>

#include "field/core/outline.h"
#include "field/core/triangulator.h"
#include "platform/core/vector.h"
#include "platform/render/mesh.h"

namespace field {

struct SurfaceMeshData {
  std::vector<platform::Vector3> vertices;  // outline points, then each hole's, at height 1
  std::vector<int> triangles;
  std::vector<platform::Vector3> normals;
  std::vector<platform::Vector2> uv;
  float area = 0;  // the outline's signed area less its holes', in square world units
};

struct WallMeshData {
  std::vector<platform::Vector3> vertices;  // every top edge point, then every bottom one
  std::vector<int> triangles;
  std::vector<platform::Vector3> normals;
  std::vector<platform::Vector2> uv;
};

// The wall normals all lean toward this point, which gives the walls their shading.
inline constexpr platform::Vector3 wallLightPoint{20.0f, 70.0f, 24.0f};

// The larger side of the box that holds the origin and every vertex's (x, height) pair.
float measureTextureScale(const std::vector<platform::Vector3>& surfaceVertices);

class ChunkMeshBuilder {
 public:
  // Fills the surface from the shape. `size` is the chunk's texture scale: measured here when it is
  // still 0, then kept, so the texture does not slide on the chunk as cuts change it.
  void buildSurface(const Shape& shape, float& size, SurfaceMeshData& out);
  // buildSurface in its two steps: the shape's world points and triangles, then the surface
  // data from them.
  void triangulate(const Shape& shape) { triangulate(shape.outline, shape.holes); }
  void triangulate(const Path& outline, const Paths& holes);
  void fillSurface(float& size, SurfaceMeshData& out) const;
  // The same straight into the mesh, in place: its storage is kept from build to build.
  void fillSurface(float& size, platform::Mesh& mesh) const;
  const Triangulation& triangulation() const { return triangulation_; }
  // The walls along each loop, top points (x, 1, y) over bottom points (x, -depth, y).
  static void buildWalls(const std::vector<std::vector<platform::Vector2>>& loops, float chunkDepth,
                         WallMeshData& out);
  static void buildWalls(const std::vector<platform::Vector2>& poly, float chunkDepth, WallMeshData& out);
  // The walls of the last surface build straight into `walls`, in place, laid out as buildWalls
  // lays them out. `previous` are the loops the walls were built from last time (for the same
  // depth): a loop that is still there, point for point (a hole the cut did not reach), keeps
  // its walls, which are only moved to their new place.
  void rebuildWalls(const std::vector<std::vector<platform::Vector2>>& previous, float chunkDepth,
                    platform::Mesh& walls);

  // The world points of the last surface build, one list per loop (outline first).
  const std::vector<std::vector<platform::Vector2>>& loops() const { return loops_; }

 private:
  Triangulator triangulator_;
  Triangulation triangulation_;
  std::vector<std::vector<platform::Vector2>> loops_;
  // The walls' normals and coordinates before a rebuild, for the loops that keep theirs; where
  // each new loop's walls come from (-1: worked out afresh), and which old loops are taken.
  std::vector<platform::Vector3> keptNormals_;
  std::vector<platform::Vector2> keptUv_;
  std::vector<int> keptFrom_;
  std::vector<char> taken_;
};

SurfaceMeshData buildSurfaceMesh(const Shape& shape, float& size);
WallMeshData buildWallMesh(const std::vector<platform::Vector2>& poly, float chunkDepth);

// Writes the data into meshes in the order the renderer and colliders expect: vertices first, so
// that the triangles never index past them. The meshes' bounds follow their vertices.
void applySurface(SurfaceMeshData data, platform::Mesh& mesh);
void applyWalls(WallMeshData data, platform::Mesh& mesh);

}  // namespace field
