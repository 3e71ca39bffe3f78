#pragma once
// NavMeshSurface: a component that builds navigation data at run time from the walkable
// geometry it collects, and makes it walkable while it is enabled and its object is active.
//
//   auto* surface = ground->addComponent<NavMeshSurface>();
//   surface->agentRadius = 0.5f;
//   surface->useGeometry = NavMeshSurface::Geometry::PhysicsColliders;
//   surface->buildNavMesh();                  // false, with lastBuildError(), if no polygon came
//   if (surface->hasNavMeshData()) ...        // "holds built navigation data"
//
// Geometry comes from mesh holders (MeshFilter) or from colliders (mesh and box colliders), on
// the surface's object and its children, on every object of the scene, or on every object of
// the scene clipped to the surface's volume box (center and size in the object's axes).
// Inactive objects, disabled colliders and layers outside layerMask are left out.
#include <string>

#include "platform/nav/navMeshData.h"
#include "platform/scene/component.h"

namespace platform {

class GameObject;

class NavMeshSurface final : public Component {
 public:
  enum class Collect { Children, All, Volume };
  enum class Geometry { RenderMeshes, PhysicsColliders };

  NavMeshSurface() = default;
  ~NavMeshSurface() override;

  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentSlope = 45.0f;  // degrees
  float agentClimb = 0.75f;  // step height
  float voxelSize = 0;       // 0: half the agent radius
  float minRegionArea = 2.0f;
  int defaultArea = 0;
  Collect collectObjects = Collect::Children;
  Geometry useGeometry = Geometry::RenderMeshes;
  int layerMask = -1;
  Vector3 center;
  Vector3 size{10, 10, 10};

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // Collects the geometry and builds; replaces what the surface held. False when the build
  // yields no polygon: the surface then holds no data.
  bool buildNavMesh();
  bool hasNavMeshData() const { return data_ != nullptr; }
  const NavMeshDataPtr& navMeshData() const { return data_; }
  void removeData();
  const std::string& lastBuildError() const { return error_; }

  // The triangles a build would use now.
  NavMeshBuildSources collectSources() const;

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;

 private:
  void collectFrom(const GameObject& go, NavMeshBuildSources& out, bool recurse) const;
  void refresh();

  NavMeshDataPtr data_;
  std::string error_;
  int added_ = 0;  // the world's id for our data while it is walkable
  bool enabled_ = true;
  bool active_ = false;
  bool removed_ = false;
};

}  // namespace platform
