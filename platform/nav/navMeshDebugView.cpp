/*
 * Draws the navigation meshes of a scene as one flat-coloured, translucent mesh on a child object.
 * The child, its material and its renderer are made once in awake; after that update polls the
 * world's version and calls rebuild when it has changed while the overlay is showing. The child's
 * MeshFilter is given mesh_ at the start, and rebuild refills that same mesh.
 */
#include "platform/nav/navMeshDebugView.h"

#include "platform/input/input.h"
#include "platform/nav/navMeshWorld.h"
#include "platform/render/material.h"
#include "platform/render/meshRenderer.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"

namespace platform {

namespace {

ShaderPtr overlayShader() {
  static const ShaderPtr s = [] {
    auto sh = std::make_shared<Shader>(
        "Hidden/NavMeshOverlay", R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_viewProj;
uniform mat4 u_model;
void main() { gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0)); }
)",
        R"(
uniform vec4 _Color;
layout(location = 0) out vec4 o_color;
void main() { o_color = _Color; }
)",
        std::vector<ShaderProperty>{{"_Color", PropertyType::Color, 0, Color::white()}});
    sh->cull = CullMode::Off;
    sh->blend = BlendMode::Alpha;
    // The overlay is see-through, so it must not fill the depth buffer and hide what is drawn
    // after it.
    sh->depthWrite = false;
    sh->queue = 3000;
    return sh;
  }();
  return s;
}

}  // namespace

void NavMeshDebugView::awake() {
  GameObject* child = scene()->createObject("navmesh overlay", transform());
  child->addComponent<MeshFilter>(mesh_);
  auto material = std::make_shared<Material>(overlayShader());
  material->setColor("_Color", color);
  auto* r = child->addComponent<MeshRenderer>(material);
  r->setEnabled(visible);
  renderer_ = r;
}

void NavMeshDebugView::update() {
  if (Input::getKeyDown(toggleKey)) visible = !visible;
  NavMeshWorld& world = scene()->system<NavMeshWorld>();
  // Nothing is rebuilt while hidden: seenVersion_ stays behind, and the first update that shows
  // the overlay catches up with one rebuild.
  if (visible && world.version() != seenVersion_) {
    seenVersion_ = world.version();
    rebuild();
  }
  if (!renderer_) return;
  if (renderer_->enabled() != visible) renderer_->setEnabled(visible);
  const MaterialPtr& m = renderer_->sharedMaterials().front();
  if (!(m->getColor("_Color") == color)) m->setColor("_Color", color);
}

void NavMeshDebugView::rebuild() {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  for (const NavMeshData* d : scene()->system<NavMeshWorld>().allData()) d->triangulate(vertices, triangles);
  // The overlay's object may sit anywhere: draw in its own axes.
  const Matrix4x4 toLocal = transform()->worldToLocalMatrix();
  // The lift is added in world space, before the conversion, so it points up even when this object
  // is tilted.
  for (Vector3& v : vertices) v = toLocal.multiplyPoint3x4(v + Vector3(0, lift, 0));
  mesh_->clear();
  mesh_->setVertices(std::move(vertices));
  mesh_->setTriangles(std::move(triangles));
  mesh_->recalculateBounds();
}

}  // namespace platform
