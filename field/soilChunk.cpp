/*
 * Turns a chunk's outline and holes into a surface mesh, a wall mesh and a collider shape. The
 * CreateMesh and UpdateMesh overloads end in build, which stores the shape, triangulates it with a
 * builder shared by the chunks, then fills both meshes from that builder's state. The meshes are
 * refilled in place, so the filters that awake connects keep showing the current shape.
 */
#include "field/soilChunk.h"

#include <memory>

#include "field/cutter.h"
#include "platform/core/log.h"
#include "platform/core/profiler.h"
#include "platform/physics/collider.h"
#include "platform/render/meshRenderer.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"

using platform::Vector2;

namespace {

platform::Profiler::Phase& triangulatePhase = platform::Profiler::phase("soilChunk.triangulate");

// One builder for every chunk: its buffers are reused from build to build, and builds only ever
// run on the main thread.
field::ChunkMeshBuilder& meshBuilder() {
  static field::ChunkMeshBuilder builder;
  return builder;
}

}  // namespace

void soilChunk::awake() {
  platform::GameObject* manager = scene()->findWithTag("manager");
  // A missing tagged object and a missing cutter component both end as null here, and sizes then
  // fall back to 1.
  cutterScript = manager ? manager->getComponent<cutter>() : nullptr;
  if (!cutterScript)
    scene()->warnOnce(
        "soilChunk.noCutter",
        "soilChunk: no cutter on an object tagged \"manager\"; chunks use unit cells and unit wall depth");
  mesh = std::make_shared<platform::Mesh>();
  if (auto* filter = getComponent<platform::MeshFilter>()) filter->setMesh(mesh);
  bevelMesh = std::make_shared<platform::Mesh>();
  if (platform::GameObject* bevel = bevelObject.get()) {
    if (auto* filter = bevel->getComponent<platform::MeshFilter>()) filter->setMesh(bevelMesh);
  }
  // px and py still hold the values the object came with, so a copy starts as its template's
  // square.
  CreateMeshAt(px, py);
}

void soilChunk::CreateMeshAt(float vx, float vy) {
  px = vx;
  py = vy;
  if (!mesh) mesh = std::make_shared<platform::Mesh>();
  mesh->name = "Mesh";
  const cutter* c = cutterScript.get();
  CreateMesh(field::cellOutline(vx, vy, c ? c->chunkWidth : 1.0f, c ? c->chunkHeight : 1.0f));
}

bool soilChunk::CreateMesh(field::Path pathIn) {
  build(field::Shape{std::move(pathIn), {}});
  return true;
}

bool soilChunk::CreateMesh(field::Shape shapeIn) {
  build(std::move(shapeIn));
  return true;
}

bool soilChunk::UpdateMesh(field::Path pathIn) { return CreateMesh(std::move(pathIn)); }

bool soilChunk::UpdateMesh(field::Shape shapeIn) { return CreateMesh(std::move(shapeIn)); }

void soilChunk::build(field::Shape shape) {
  path = std::move(shape.outline);
  holes = std::move(shape.holes);
  // The remembered cut was tested against the old shape; kept, it could make the cutter skip a cut
  // that would change the new one.
  hasLastCut_ = false;
  if (!mesh) mesh = std::make_shared<platform::Mesh>();
  if (!bevelMesh) bevelMesh = std::make_shared<platform::Mesh>();

  field::ChunkMeshBuilder& builder = meshBuilder();
  {
    platform::ProfileScope timed(triangulatePhase);
    builder.triangulate(path, holes);
  }
  area = builder.triangulation().area;

  // size goes in as 0 on the first build and is set there; later builds reuse it, so cutting a
  // chunk smaller does not rescale its texture.
  builder.fillSurface(size, *mesh);
  const cutter* c = cutterScript.get();
  const float depth = c ? c->chunkDepth : 1.0f;
  if (depth != wallDepth_) wallLoops_.clear();  // walls of another depth keep nothing
  builder.rebuildWalls(wallLoops_, depth, *bevelMesh);
  // The chunk keeps its own copy because the next chunk's build overwrites the shared builder's
  // loops.
  wallLoops_ = builder.loops();
  wallDepth_ = depth;
  platform::MeshCollider* collider = collider_.get();
  if (!collider) {
    collider = getComponent<platform::MeshCollider>();
    collider_ = collider;
  }
  if (collider) collider->setSharedMesh(mesh);
  // A fresh build has no vertex colours, so only a tint other than white has to be put back.
  if (tint_ != platform::Color::white()) applyTint();
}

void soilChunk::setTint(platform::Color c) {
  if (c == tint_) return;
  tint_ = c;
  applyTint();
}

void soilChunk::applyTint() {
  // The batches rewrite only this chunk's slot; white clears the channel, as a fresh build has it.
  const bool none = tint_ == platform::Color::white();
  // Colours go one per vertex: a mesh of 12 vertices gets 12 copies of the tint.
  if (mesh && mesh->vertexCount() > 0)
    mesh->setColors(none
                        ? std::vector<platform::Color>{}
                        : std::vector<platform::Color>(static_cast<std::size_t>(mesh->vertexCount()), tint_));
  if (bevelMesh && bevelMesh->vertexCount() > 0)
    bevelMesh->setColors(
        none ? std::vector<platform::Color>{}
             : std::vector<platform::Color>(static_cast<std::size_t>(bevelMesh->vertexCount()), tint_));
}

void soilChunk::CreateBevelMesh(const std::vector<Vector2>& poly, const std::vector<int>& /*tris*/) {
  CreateBevelMesh(std::vector<std::vector<Vector2>>{poly});
}

// Replaces the walls alone; path, holes, surface and collider stay as they are.
void soilChunk::CreateBevelMesh(const std::vector<std::vector<Vector2>>& loops) {
  if (!bevelMesh) bevelMesh = std::make_shared<platform::Mesh>();
  const cutter* c = cutterScript.get();
  field::WallMeshData walls;
  field::ChunkMeshBuilder::buildWalls(loops, c ? c->chunkDepth : 1.0f, walls);
  field::applyWalls(std::move(walls), *bevelMesh);
  // Loops and depth must match what bevelMesh now holds, since the next build reuses walls by
  // comparing with them.
  wallLoops_ = loops;
  wallDepth_ = c ? c->chunkDepth : 1.0f;
}
