#pragma once
// NavMeshDebugView: draws the walkable polygons of every navigation mesh in the scene as a
// translucent overlay, for the sandboxes. A key (N by default) shows and hides it; it redraws
// whenever a surface adds or removes data.
//
//   scene.createObject("navDebug")->addComponent<NavMeshDebugView>();
#include "platform/input/inputSystem.h"
#include "platform/render/mesh.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {

class MeshRenderer;

class NavMeshDebugView final : public Behaviour {
 public:
  KeyCode toggleKey = KeyCode::N;
  bool visible = false;
  Color color{0.2f, 0.55f, 1.0f, 0.45f};
  float lift = 0.03f;  // drawn this far above the mesh, so it does not fight with the ground

  void awake() override;
  void update() override;

  // The triangles drawn (rebuilt when the data changed).
  const MeshPtr& mesh() const { return mesh_; }

 private:
  void rebuild();
  MeshPtr mesh_ = std::make_shared<Mesh>("navmesh debug");
  Ref<MeshRenderer> renderer_;
  int seenVersion_ = -1;
};

}  // namespace platform
