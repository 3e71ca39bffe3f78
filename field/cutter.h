#pragma once
// The field's manager: lays out the chunks of a level text when its object is first active, and
// every frame cuts a circle of each grazer's reach into the chunks under it. The first cut into a
// chunk claims it for the grazer's crowd (gameManager::setPlayerProgress). See soilChunk.h for how
// a field is put together.
//
//   c->cutters.push_back(animal->transform());   // grazers: player, AiScript or minion
//   c->cutHoleAt(t, pos, 0.5f);                   // one hole now, claimed for t's crowd
//
// A cut subtracts the circle from the chunk's outline and holes; the largest piece stays with
// the chunk, every further piece becomes a new chunk from the chunk's template, and nothing left
// deactivates the chunk. Cuts that change nothing (the circle misses the outline, or a grazer
// standing still repeats a cut that has already left the chunk as it was) leave the chunk's
// meshes alone; claims are made all the same.
//
// Where the time goes is told by the profiler's phases (platform/core/profiler.h): "cutter.walk",
// "cutter.query", "cutter.clip", "cutter.rebuild" (with "soilChunk.triangulate" inside it), and
// the counts "cutter.skipped" (repeats of a cut that changed nothing) and "cutter.missed" (cuts
// that left the shape as it was, settled with or without the clipper).
#include <functional>
#include <string>
#include <vector>

#include "field/core/fieldCore.h"
#include "field/soilChunk.h"
#include "match/grazer.h"
#include "platform/core/vector.h"
#include "platform/physics/hits.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"

class gameManager;

class cutter : public platform::Behaviour {
 public:
  // Parent of every chunk; also the object whose child count is the field's size.
  platform::Ref<platform::Transform> soilParent;
  // Chunk templates by template index 0, 1, 2.
  std::vector<platform::Template> soilPrefab;
  // Cutting radius of the grazer being processed; kept between calls, so a grazer without a
  // reach of its own cuts with the one before it.
  float radius = 0;
  // Outline units per world unit of cut polygons; cuts line up with chunks only at 100.
  float scale = 100;
  float chunkWidth = 1;
  float chunkHeight = 1;
  // The walls reach down to y = -chunkDepth.
  float chunkDepth = 1;
  // Grazers, walked in order every frame.
  std::vector<platform::Ref<platform::Transform>> cutters;
  // Level texts; the layout reads the first.
  std::vector<std::string> levels;
  // Layers the hole query searches: the chunks' layer.
  int layerMask = 1 << 8;
  // Found on creation; without one, chunks are cut but never claimed.
  platform::Ref<gameManager> gameManagerScript;
  // Told of every claim right after it is counted, with the chunk and the grazer that made it;
  // the scene's looks use it to mark the chunk as the crowd's. Empty: claims show nothing.
  std::function<void(soilChunk&, platform::Transform*)> onClaim;
  bool levelGenerated = false;

  // The clipper and what it has done.
  const field::ShapeCutter& shapeCutter() const { return shapeCutter_; }

  cutter() = default;

  // On creation: finds the match controller, then lays out the field.
  void awake() override;
  // The grazer walk.
  void update() override;

  // Cuts a circle of `radius` around pos into every chunk the sphere query finds there, and
  // claims each unclaimed one for t. A position that is not finite, or farther outside the laid
  // out field than the reach, cuts nothing (the same holds for every cut below).
  void cutHoleAt(platform::Transform* t, platform::Vector3 pos, float radius);
  // Subtracts cutterPath from the chunk's shape and applies the result. cutPosition and radius
  // play no part. One clipper serves every cut, the simplifying pass runs only where the
  // difference needs it, and a chunk is rebuilt only when its shape changed. Virtual so that a
  // test or a benchmark can put a plain reference cut in its place.
  virtual void dig(platform::Vector2 cutPosition, soilChunk* soilChunk, const field::Path& cutterPath,
                   float radius);
  // A capsule of `radius` along the segment, into the chunks on layer 8 that a sphere swept along
  // it touches; no claims.
  void cutPath(platform::Vector3 startPos, platform::Vector3 endPos, float radius);

 protected:
  // Applies the shapes a cut left: the first to the chunk, each further one to a new chunk.
  void applyCut(soilChunk* chunk, std::vector<field::Shape>& shapes);

 private:
  friend struct CutterProbe;

  void genLvl();
  field::Path getHolePos(platform::Vector2 endPos, platform::Vector2 startPos, float radius) const;
  // A rectangle cut through the planar physics on layer 8; no claims. The game itself makes no
  // box cuts; tests reach it through CutterProbe.
  void cutBoxAt(platform::Vector3 pos, platform::Vector2 size, float angle, bool animated);
  field::Path getBoxPos(platform::Vector2 pos, platform::Vector2 size, float angle) const;
  soilChunk* makeChunk(int templateIndex);
  // Whether a cut of `reach` at p can touch the field: p finite and within the field's bounds
  // grown by the reach. Without a laid-out field, any finite point within a million units.
  bool canReach(platform::Vector2 p, float reach) const;

  // The chunk a hit collider belongs to (see chunkOf in cutter.cpp), kept by the collider's
  // handle slot.
  struct ColliderChunk {
    std::uint32_t colliderGeneration = 0;
    platform::Ref<soilChunk> chunk;
  };
  soilChunk* chunkOf(platform::Collider* c);
  std::vector<ColliderChunk> chunkOfCollider_;

  field::ShapeCutter shapeCutter_;
  // Where each grazer's reach is read, by list entry.
  std::vector<KeptGrazer> reaches_;
  std::vector<platform::RaycastHit> hits_;
  bool hitsInUse_ = false;
  // The laid-out cells' extent in world x and z; empty (min > max) until a level is laid out.
  platform::Vector2 fieldMin_{1, 1}, fieldMax_{0, 0};
  field::ShapeCutter::Result cutResult_;
  bool warnedTemplate_ = false;
};
