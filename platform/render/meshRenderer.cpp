/*
 * Tells the scene's Renderer which components to draw and when their mesh, material or layer
 * changes, and works out world-space bounds. A component is meant to be registered while it is
 * enabled and live in the scene; registryIndex_ at 0 or above marks that state, and change notices
 * go out only then. Mesh filters report through the MeshRenderer on the same object, which looks
 * up its filter on demand and remembers it.
 */
#include "platform/render/meshRenderer.h"

#include "platform/render/renderer.h"
#include "platform/scene/scene.h"

namespace platform {

const MeshPtr& MeshFilter::mesh() {
  if (!mesh_) {
    mesh_ = std::make_shared<Mesh>();
    tellRenderer();
  }
  return mesh_;
}

void MeshFilter::setSharedMesh(MeshPtr m) {
  mesh_ = std::move(m);
  tellRenderer();
}

void MeshFilter::onActivationChanged(bool) { tellRenderer(); }
void MeshFilter::onRemoved() {
  if (GameObject* go = gameObject())
    if (auto* r = go->getComponent<MeshRenderer>()) {
      r->filterGone(this);
      r->markChanged();
    }
}

void MeshFilter::tellRenderer() {
  if (GameObject* go = gameObject())
    if (auto* r = go->getComponent<MeshRenderer>()) r->markChanged();
}

RendererComponent::RendererComponent() = default;
RendererComponent::~RendererComponent() = default;

void RendererComponent::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  refreshRegistration();
}

bool RendererComponent::isVisible() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

void RendererComponent::markChanged(ChangeMask what) {
  if (registryIndex_ < 0) return;
  if (Scene* s = scene())
    if (auto* r = s->findSystem<Renderer>()) r->rendererChanged(this, what);
}

void RendererComponent::onLayerChanged(int) { markChanged(Change::Layer); }

void RendererComponent::setSharedMaterial(MaterialPtr m) {
  markChanged();
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    ownInstance_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    ownInstance_[0] = false;
  }
}

// Copies the shared material once, so that edits affect this renderer alone: if ten renderers
// share one and this one calls material() twice, both calls return the same copy and nine still
// share the original. Each call counts as a change, because the caller may modify what it gets.
MaterialPtr RendererComponent::material() {
  markChanged();
  if (materials_.empty()) {
    materials_.push_back(std::make_shared<Material>());
    ownInstance_.push_back(true);
    return materials_[0];
  }
  if (!ownInstance_[0]) {
    materials_[0] = materials_[0] ? std::make_shared<Material>(*materials_[0]) : std::make_shared<Material>();
    ownInstance_[0] = true;
  }
  return materials_[0];
}

void RendererComponent::onActivationChanged(bool activeInHierarchy) {
  live_ = activeInHierarchy;
  refreshRegistration();
}

void RendererComponent::onRemoved() {
  // Set even when the component is not registered, so that a later setEnabled(true) does not add
  // it back.
  live_ = false;
  if (registryIndex_ < 0) return;
  if (Scene* s = scene())
    if (auto* r = s->findSystem<Renderer>()) r->removeRenderer(this);
  registryIndex_ = -1;
}

void RendererComponent::refreshRegistration() {
  Scene* s = scene();
  // enabled_ and live_ keep the wanted state, so a later call with a scene can still act on it.
  if (!s) return;
  // The scene's notification, not the object's flag: an object being destroyed is still active
  // while it leaves the live world.
  bool want = enabled_ && live_;
  if (want == (registryIndex_ >= 0)) return;
  Renderer& r = s->system<Renderer>();
  if (want)
    r.addRenderer(this);
  else
    r.removeRenderer(this);
}

void MeshRenderer::filterGone(MeshFilter* f) {
  // The filter is erased right after this; the next look-up, at the next frame, finds whatever
  // is left.
  if (filter_.get() == f) filter_.reset();
}

// A miss is not remembered: without a filter each call searches again, and so finds one added
// later.
MeshFilter* MeshRenderer::filter() const {
  if (MeshFilter* f = filter_.get()) return f;
  MeshFilter* f = gameObject() ? gameObject()->getComponent<MeshFilter>() : nullptr;
  filter_ = f;
  return f;
}

namespace {
// Takes all eight corners, since a rotation can make any of them the outermost: a cube reaching
// 0.5 from its centre, turned 45 degrees about y, reaches about 0.707 in x and z. The box starts
// from a real corner, so the world origin is not drawn into it.
Bounds worldBounds(const Mesh* mesh, const Matrix4x4& world, Vector3 fallback) {
  if (!mesh || mesh->vertices().empty()) return {fallback, {}};
  const Bounds& b = mesh->bounds();
  Vector3 mn = b.min(), mx = b.max();
  Bounds out{world.multiplyPoint3x4(mn), {}};
  // The bits of i pick the corner: i = 5 takes the maximum x, the minimum y and the maximum z.
  for (int i = 0; i < 8; ++i)
    out.encapsulate(world.multiplyPoint3x4({i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z}));
  return out;
}
}  // namespace

Bounds MeshRenderer::bounds() const {
  MeshFilter* f = filter();
  return worldBounds(f ? f->sharedMesh().get() : nullptr, transform()->localToWorldMatrix(),
                     transform()->position());
}

void SkinnedMeshRenderer::addPart(MeshPtr mesh, Transform* bone) { parts.push_back({std::move(mesh), bone}); }

// Once there are parts, sharedMesh and rootBone play no role here. The first part with vertices
// replaces the starting box, so the component's own position is the result only when no part has
// any.
Bounds SkinnedMeshRenderer::bounds() const {
  if (parts.empty()) {
    Transform* bone = rootBone ? rootBone.get() : transform();
    return worldBounds(sharedMesh.get(), bone->localToWorldMatrix(), bone->position());
  }
  bool any = false;
  Bounds out{transform()->position(), {}};
  for (const auto& p : parts) {
    if (!p.mesh || p.mesh->vertices().empty()) continue;
    Transform* bone = p.bone ? p.bone.get() : transform();
    Bounds b = worldBounds(p.mesh.get(), bone->localToWorldMatrix(), bone->position());
    if (!any) {
      out = b;
      any = true;
    } else {
      // Both boxes are axis-aligned, so two opposite corners are enough to take in the whole of b.
      out.encapsulate(b.min());
      out.encapsulate(b.max());
    }
  }
  return out;
}

}  // namespace platform
