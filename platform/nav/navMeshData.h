#pragma once
// Built navigation data: what a Recast build of some triangles yields, as a Detour mesh with
// its query object. Plain data with no scene, so the build can be driven and timed alone.
//
//   NavMeshBuildSettings s;  s.agentRadius = 0.5f;
//   NavMeshBuildSources src;  src.addBox(Matrix4x4::identity(), {0, -0.5f, 0}, {60, 1, 60});
//   std::string why;
//   auto data = NavMeshData::build(src, s, nullptr, &why);   // null, with why, if no polygons
//   NavMeshHit hit;  data->samplePosition({3, 5, 3}, hit, 10, NavMesh::allAreas);
#include <memory>
#include <string>
#include <vector>

#include "platform/core/matrix.h"
#include "platform/core/vector.h"
#include "platform/render/mesh.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace platform {

struct NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentSlope = 45.0f;  // degrees: steeper ground is not walkable
  float agentClimb = 0.75f;  // the highest step an agent walks up
  // The voxel size of the build; 0 picks half the agent radius.
  float voxelSize = 0;
  // Islands smaller than this many square units are dropped.
  float minRegionArea = 2.0f;
  int area = 0;  // the area index every polygon gets (0 = walkable)
};

// Triangles gathered for a build, in world space, with our clockwise-from-the-front winding.
class NavMeshBuildSources {
 public:
  void addTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                    const Matrix4x4& localToWorld);
  void addMesh(const Mesh& mesh, const Matrix4x4& localToWorld) {
    addTriangles(mesh.vertices(), mesh.triangles(), localToWorld);
  }
  // A solid box of the given local centre and size: its inside is filled, so the ground under
  // an obstacle is not walkable however tall the obstacle is.
  void addBox(const Matrix4x4& localToWorld, Vector3 center, Vector3 size);
  struct SolidBox {
    Matrix4x4 localToWorld;
    Vector3 center, size;
  };
  const std::vector<SolidBox>& boxes() const { return boxes_; }

  const std::vector<float>& vertices() const { return verts_; }  // x, y, z per vertex
  const std::vector<int>& triangles() const { return tris_; }
  int triangleCount() const { return static_cast<int>(tris_.size() / 3); }
  bool empty() const { return tris_.empty(); }
  Bounds bounds() const;

 private:
  std::vector<float> verts_;
  std::vector<int> tris_;
  std::vector<SolidBox> boxes_;
};

struct NavMeshHit {
  Vector3 position;
  Vector3 normal;  // always zero, as callers of the platform expect
  float distance = 0;
  int mask = 0;  // the area bits of the polygon found
  bool hit = false;
};

class NavMeshData {
 public:
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  // Runs the Recast build (heightfield, regions, contours, polygon mesh, detail mesh) over the
  // sources, limited to `volume` when given. A build that yields no polygon returns null and
  // says why.
  static std::shared_ptr<NavMeshData> build(const NavMeshBuildSources& sources,
                                            const NavMeshBuildSettings& settings,
                                            const Bounds* volume = nullptr, std::string* why = nullptr);

  // The nearest point of the mesh by straight-line distance, within maxDistance, on polygons
  // whose area bit is in areaMask.
  bool samplePosition(Vector3 position, NavMeshHit& hit, float maxDistance, int areaMask) const;

  int polygonCount() const { return polygons_; }
  const Bounds& bounds() const { return bounds_; }
  const NavMeshBuildSettings& settings() const { return settings_; }
  // The detail triangles of every polygon, for drawing the mesh.
  void triangulate(std::vector<Vector3>& vertices, std::vector<int>& triangles) const;

  dtNavMesh* navMesh() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_; }

 private:
  NavMeshData() = default;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  int polygons_ = 0;
  Bounds bounds_;
  NavMeshBuildSettings settings_;
};

using NavMeshDataPtr = std::shared_ptr<NavMeshData>;

}  // namespace platform
