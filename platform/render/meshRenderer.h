#pragma once
// What draws meshes in the scene:
//   - MeshFilter holds the mesh of its object (shared by pointer: the object's collider may
//     hold the same one).
//   - MeshRenderer draws its object's MeshFilter mesh with its materials. Renderers that share
//     a material (and layer) are drawn together in batches; see renderer.h.
//   - SkinnedMeshRenderer draws rigid parts, each following its own bone transform, for models
//     whose pieces move against each other. It is drawn on its own, not batched.
// A renderer draws while it is enabled and its object is active in the hierarchy.
#include <cstdint>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {

class Transform;
class Renderer;

class MeshFilter final : public Component {
 public:
  MeshFilter() = default;
  explicit MeshFilter(MeshPtr m) : mesh_(std::move(m)) {}

  const MeshPtr& sharedMesh() const { return mesh_; }
  void setSharedMesh(MeshPtr m);
  // The held mesh; an empty one is made if there is none yet, so callers can fill it.
  const MeshPtr& mesh();
  void setMesh(MeshPtr m) { setSharedMesh(std::move(m)); }

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;

 private:
  // The renderer on this object draws what we hold: tell it when that changes.
  void tellRenderer();
  MeshPtr mesh_;
};

// Base of the renderer components: materials, the enabled flag, registration with the
// scene's Renderer.
class RendererComponent : public Component {
 public:
  RendererComponent();
  ~RendererComponent() override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled and on an object active in the hierarchy.
  bool isVisible() const;

  // The first shared material (null when there is none).
  MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void setSharedMaterial(MaterialPtr m);
  const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
  // This renderer's own copy of its first material, made on first use (also when there was
  // none): changing it changes only this renderer.
  MaterialPtr material();

  // World-space bounds of what it draws (empty at the object's position when nothing).
  virtual Bounds bounds() const = 0;

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;
  void onLayerChanged(int layer) override;

 protected:
  friend class MeshFilter;
  void refreshRegistration();
  // Materials or the mesh holder changed (or what says).
  void markChanged(ChangeMask what = Change::Holder);

 private:
  friend class Renderer;
  std::vector<MaterialPtr> materials_;
  std::vector<bool> ownInstance_;
  bool enabled_ = true;
  bool live_ = false;       // the object is in the live world, as the scene last told us
  bool overlay_ = false;    // drawn by an overlay pass, not with the world
  int registryIndex_ = -1;  // place in the Renderer's list while registered
};

class MeshRenderer final : public RendererComponent {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(MaterialPtr m) { setSharedMaterial(std::move(m)); }

  // The MeshFilter on the same object, or null.
  MeshFilter* filter() const;
  Bounds bounds() const override;

 private:
  friend class MeshFilter;
  void filterGone(MeshFilter* f);
  mutable Ref<MeshFilter> filter_;
};

class SkinnedMeshRenderer final : public RendererComponent {
 public:
  struct Part {
    MeshPtr mesh;
    Ref<Transform> bone;  // drawn with this transform's world pose (the renderer's own if empty)
  };

  // A single mesh drawn at rootBone (or the renderer's own transform) when there are no parts.
  MeshPtr sharedMesh;
  Ref<Transform> rootBone;
  std::vector<Part> parts;

  void addPart(MeshPtr mesh, Transform* bone);
  Bounds bounds() const override;
};

}  // namespace platform
