#pragma once
// field/: the grass field in the scene. A level's "cutter" object (tag "manager") carries the
// cutter behaviour, which lays out one chunk per grass cell of the level text and, every frame,
// cuts a round hole under each of its grazers. Each chunk carries soilChunk, which keeps its
// shape (an outline in outline units, 100 per world unit, plus any holes that cuts left inside
// it) and shows it through a surface mesh, a wall mesh on its bevelObject and a mesh collider.
//
//   Template chunk("Chunk", [](GameObject& root) {      // a chunk template (a recipe)
//     root.setLayer(8);
//     root.addComponent<MeshFilter>();  root.addComponent<MeshCollider>();
//     GameObject* bevel = root.scene()->createObject("bevel", root.transform());
//     bevel->addComponent<MeshFilter>();
//     root.addComponent<soilChunk>()->bevelObject = bevel;
//   });
//   auto* c = scene.createObject("cutter")->addComponent<cutter>();   // fields set first, in a
//   // scene build: soilParent, soilPrefab = {chunk}, chunkWidth/Height/Depth, levels, layerMask
//
// The pure geometry (layout, outlines, triangulation, mesh data, clipping) is field/core.
#include <vector>

#include "field/core/fieldCore.h"
#include "platform/core/color.h"
#include "platform/core/vector.h"
#include "platform/render/mesh.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class GameObject;
class MeshCollider;
}  // namespace platform
class cutter;

class soilChunk : public platform::Behaviour {
 public:
  // Index of the template the chunk was made from.
  int ID = 0;
  bool claimed = false;
  // The current outline, counter-clockwise, and the holes inside it (clockwise). A chunk that was
  // never cut through its middle has no holes.
  field::Path path;
  field::Paths holes;
  // Column and row of the square that the last CreateMeshAt built.
  float px = 0;
  float py = 0;
  // Signed area of the shape in square world units: the outline's less its holes'.
  float area = 0;
  platform::MeshPtr mesh;
  platform::MeshPtr bevelMesh;
  platform::Ref<platform::GameObject> bevelObject;

  // Runs inside the template copy: finds the cutter, makes both meshes and builds the template's
  // own square, which fixes the texture scale.
  void awake() override;

  void CreateMeshAt(float vx, float vy);
  // Builds the surface, the walls and the collider from a hole-free outline. A build cannot
  // fail; the result is true for callers that test it.
  bool CreateMesh(field::Path pathIn);
  // The same for an outline with holes.
  bool CreateMesh(field::Shape shapeIn);
  // Rebuilds both meshes in place (their storage is kept; the walls of loops the cut left as
  // they were are kept too); used for every shape a cut produces. True, as CreateMesh.
  bool UpdateMesh(field::Path pathIn);
  bool UpdateMesh(field::Shape shapeIn);
  // The walls along the outline's world points; the surface triangles are not needed.
  void CreateBevelMesh(const std::vector<platform::Vector2>& poly, const std::vector<int>& tris);
  // The walls along every loop (outline first, then each hole).
  void CreateBevelMesh(const std::vector<std::vector<platform::Vector2>>& loops);

  // Colours every vertex of both meshes (the field's shaders blend the grass and the walls
  // towards it); kept through every later rebuild. White, the default, is no tint.
  void setTint(platform::Color c);
  platform::Color tint() const { return tint_; }

  // The texture scale fixed by the first build (0 before it).
  float textureScale() const { return size; }
  field::Shape shape() const { return field::Shape{path, holes}; }

  // Whether cutting the chunk with `cut` can change nothing: that very polygon was the last cut
  // into the chunk's current shape and left it as it was. The cutter skips such repeats. (A cut
  // that did change the shape may change it again: the difference rounds its new corners to
  // whole units, and a rounded corner can land inside the polygon.)
  bool alreadyCutBy(const field::Path& cut) const { return hasLastCut_ && lastCut_ == cut; }
  void rememberCut(const field::Path& cut) {
    lastCut_ = cut;
    hasLastCut_ = true;
  }

 private:
  void build(field::Shape shape);
  void applyTint();

  float size = 0;
  platform::Ref<cutter> cutterScript;
  platform::Ref<platform::MeshCollider> collider_;
  field::Path lastCut_;
  bool hasLastCut_ = false;
  // The loops the walls were last built from, and at what depth.
  std::vector<std::vector<platform::Vector2>> wallLoops_;
  float wallDepth_ = 0;
  platform::Color tint_ = platform::Color::white();
};
