/*
 * Gathers geometry from scene objects, builds navigation data from it and registers that data with
 * the scene's NavMeshWorld. Enabling, activation, removal and a finished build each set their
 * fields and then call refresh, which compares what should be registered with what is. added_
 * holds the world's id while the data is registered and 0 otherwise, so a repeated refresh changes
 * nothing.
 */
#include "platform/nav/navMeshSurface.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/nav/navMeshWorld.h"
#include "platform/physics/collider.h"
#include "platform/render/meshRenderer.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"

namespace platform {

NavMeshSurface::~NavMeshSurface() {
  removed_ = true;
  refresh();
}

void NavMeshSurface::setEnabled(bool enabled) {
  enabled_ = enabled;
  refresh();
}

void NavMeshSurface::onActivationChanged(bool activeInHierarchy) {
  active_ = activeInHierarchy;
  refresh();
}

void NavMeshSurface::onRemoved() {
  removed_ = true;
  refresh();
}

void NavMeshSurface::refresh() {
  const bool live = enabled_ && active_ && !removed_ && data_ && scene();
  if (live && !added_) {
    added_ = scene()->system<NavMeshWorld>().addData(data_);
  } else if (!live && added_) {
    // During teardown the scene or its navigation world may be absent, and then there is nothing
    // to withdraw from.
    if (NavMeshWorld* w = scene() ? scene()->findSystem<NavMeshWorld>() : nullptr) w->removeData(added_);
    added_ = 0;
  }
}

void NavMeshSurface::collectFrom(const GameObject& go, NavMeshBuildSources& out, bool recurse) const {
  // An inactive object ends the walk here, children included. A layer outside the mask skips only
  // the object's own geometry: layer 3 tests bit 8, and its children are still visited.
  if (!go.activeInHierarchy()) return;
  if (layerMask & (1 << go.layer())) {
    const Matrix4x4& m = go.transform()->localToWorldMatrix();
    if (useGeometry == Geometry::RenderMeshes) {
      for (MeshFilter* f : go.getComponents<MeshFilter>())
        if (f->sharedMesh()) out.addMesh(*f->sharedMesh(), m);
    } else {
      for (Collider* c : go.getComponents<Collider>()) {
        if (!c->enabled()) continue;
        if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
          if (mc->sharedMesh()) out.addMesh(*mc->sharedMesh(), m);
        } else if (auto* bc = dynamic_cast<BoxCollider*>(c)) {
          out.addBox(m, bc->center(), bc->size());
        }
      }
    }
  }
  if (recurse)
    for (Transform* child : go.transform()->children()) collectFrom(*child->gameObject(), out, true);
}

NavMeshBuildSources NavMeshSurface::collectSources() const {
  NavMeshBuildSources out;
  if (collectObjects == Collect::Children) {
    collectFrom(*gameObject(), out, true);
  } else {
    // Volume walks the whole scene just as All does; the clipping is left to the build, through
    // the limit it is given.
    for (GameObject* root : scene()->roots()) collectFrom(*root, out, true);
  }
  return out;
}

bool NavMeshSurface::buildNavMesh() {
  NavMeshBuildSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentSlope = agentSlope;
  s.agentClimb = agentClimb;
  s.voxelSize = voxelSize;
  s.minRegionArea = minRegionArea;
  s.area = defaultArea;
  Bounds volume;
  const Bounds* limit = nullptr;
  if (collectObjects == Collect::Volume) {
    // The box in the object's axes, as a world box around its corners.
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Vector3 h = size * 0.5f;
    // The three low bits of i pick the signs, so i = 5 is the corner +x, -y, +z. A box of 10 by 10
    // by 10 turned 45 degrees about y gives a world box about 14.1 wide in x and z.
    for (int i = 0; i < 8; ++i) {
      Vector3 c = m.multiplyPoint3x4(
          center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
      if (i == 0)
        volume = {c, Vector3::zero()};
      else
        volume.encapsulate(c);
    }
    limit = &volume;
  }
  NavMeshBuildSources sources = collectSources();
  std::string why;
  NavMeshDataPtr built = NavMeshData::build(sources, s, limit, &why);
  // The old data goes either way: a failed build holds none.
  if (added_) {
    if (NavMeshWorld* w = scene()->findSystem<NavMeshWorld>()) w->removeData(added_);
    added_ = 0;
  }
  data_ = built;
  error_ = built ? std::string() : why;
  if (!built)
    Log::warning("navigation surface '" + gameObject()->name + "' built no navigation mesh: " + why);
  refresh();
  return built != nullptr;
}

void NavMeshSurface::removeData() {
  data_.reset();
  refresh();
}

}  // namespace platform
