#include "field/cutter.h"

#include <algorithm>
#include <cmath>

#include "match/gameManager.h"
#include "platform/core/log.h"
#include "platform/core/profiler.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

using platform::GameObject;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;

namespace {

using platform::Profiler;
using platform::ProfileScope;

Profiler::Phase& walkPhase = Profiler::phase("cutter.walk");
Profiler::Phase& queryPhase = Profiler::phase("cutter.query");
Profiler::Phase& clipPhase = Profiler::phase("cutter.clip");
Profiler::Phase& rebuildPhase = Profiler::phase("cutter.rebuild");
Profiler::Phase& skippedCount = Profiler::phase("cutter.skipped");
Profiler::Phase& missedCount = Profiler::phase("cutter.missed");

// The path and box cuts search layer 8 whatever layerMask says.
constexpr int kCutLayerMask = 1 << 8;

}  // namespace

soilChunk* cutter::chunkOf(platform::Collider* c) {
  // Chunks are on the chunk layer by template; this guards against a mask that selects more.
  if (!c) return nullptr;
  // Asking the object costs a type test per component, for every hit of every grazer in every
  // frame. The answer is kept by the collider's handle slot for as long as the slot holds that
  // very collider (its generation) and the chunk lives: the first soilChunk of an object stays
  // the first until it goes, as components are only ever added after it.
  const std::uint32_t slot = c->slotIndex();
  if (slot >= chunkOfCollider_.size()) chunkOfCollider_.resize(slot + 1);
  ColliderChunk& kept = chunkOfCollider_[slot];
  if (kept.colliderGeneration == c->generation()) {
    if (soilChunk* chunk = kept.chunk.get()) return chunk;
  }
  soilChunk* chunk = c->gameObject()->getComponent<soilChunk>();
  kept.colliderGeneration = chunk ? c->generation() : 0;
  kept.chunk = chunk;
  return chunk;
}

void cutter::awake() {
  gameManagerScript = scene()->findObjectOfType<gameManager>();
  genLvl();
}

void cutter::genLvl() {
  if (levels.empty()) {
    platform::Log::warning("cutter: no level text; the field stays empty");
  } else if (std::string problem = field::levelTextProblem(levels[0]); !problem.empty()) {
    platform::Log::error("cutter: " + problem + "; the field stays empty");
  } else {
    for (const field::GrassCell& cell :
         field::layoutCells(std::string_view(levels[0]), chunkWidth, chunkHeight)) {
      for (const field::IntPoint& q : cell.outline) {
        // Cell outlines are in hundredths of a unit whatever the cut scale.
        Vector2 w{static_cast<float>(q.X) / 100.0f, static_cast<float>(q.Y) / 100.0f};
        if (fieldMin_.x > fieldMax_.x) fieldMin_ = fieldMax_ = w;
        fieldMin_ = {std::min(fieldMin_.x, w.x), std::min(fieldMin_.y, w.y)};
        fieldMax_ = {std::max(fieldMax_.x, w.x), std::max(fieldMax_.y, w.y)};
      }
      soilChunk* chunk = makeChunk(cell.templateIndex);
      if (!chunk) continue;
      chunk->ID = cell.templateIndex;
      chunk->CreateMeshAt(static_cast<float>(cell.column), static_cast<float>(cell.row));
    }
  }
  levelGenerated = true;
}

soilChunk* cutter::makeChunk(int templateIndex) {
  if (templateIndex < 0 || templateIndex >= static_cast<int>(soilPrefab.size()) ||
      !soilPrefab[templateIndex]) {
    if (!warnedTemplate_) {
      warnedTemplate_ = true;
      platform::Log::warning("cutter: no chunk template " + std::to_string(templateIndex) +
                             "; its cells stay empty");
    }
    return nullptr;
  }
  GameObject* go =
      scene()->instantiate(soilPrefab[templateIndex], Vector3::zero(), platform::Quaternion::identity());
  if (!go) return nullptr;
  go->name = "SoilChunk";
  if (Transform* parent = soilParent.get()) go->transform()->setParent(parent, true);
  soilChunk* chunk = go->getComponent<soilChunk>();
  if (!chunk && !warnedTemplate_) {
    warnedTemplate_ = true;
    platform::Log::warning("cutter: chunk template " + std::to_string(templateIndex) +
                           " carries no soilChunk");
  }
  return chunk;
}

void cutter::update() {
  // A stopped clock (the game is paused) holds the field as it is: no claim comes in meanwhile.
  if (platform::Time::timeScale() == 0) return;
  ProfileScope timed(walkPhase);
  // By index: a grazer list that grows during the walk is walked to its new end, never past it.
  if (reaches_.size() < cutters.size()) reaches_.resize(cutters.size());
  for (std::size_t i = 0; i < cutters.size(); ++i) {
    Transform* t = cutters[i].get();
    if (!t) continue;  // a grazer destroyed without leaving the list
    if (const float* reach = reaches_[i].find(t).reach()) radius = *reach;
    cutHoleAt(t, t->position(), radius);
  }
}

bool cutter::canReach(Vector2 p, float reach) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(reach) || reach < 0) return false;
  if (fieldMin_.x > fieldMax_.x) return std::fabs(p.x) <= 1e6f && std::fabs(p.y) <= 1e6f && reach <= 1e6f;
  return p.x >= fieldMin_.x - reach && p.x <= fieldMax_.x + reach && p.y >= fieldMin_.y - reach &&
         p.y <= fieldMax_.y + reach;
}

void cutter::cutHoleAt(Transform* t, Vector3 pos, float radius) {
  const Vector2 c{pos.x, pos.z};
  // Far away, a circle's points reach the clipping library's range and its pieces leave the chunk.
  if (!canReach(c, radius)) return;
  // A hole's cut can reach the roster (a claim spawns a follower), which can start a cut of its
  // own; only the outermost call borrows the kept buffer.
  std::vector<platform::RaycastHit> nested;
  std::vector<platform::RaycastHit>& hits = hitsInUse_ ? nested : hits_;
  struct Borrow {
    bool& inUse;
    bool was;
    ~Borrow() { inUse = was; }
  } borrow{hitsInUse_, hitsInUse_};
  hitsInUse_ = true;
  {
    ProfileScope timed(queryPhase);
    // Distance 0: what the sphere touches where it stands; the direction plays no part.
    scene()->system<platform::PhysicsWorld>().sphereCastAll(hits, pos, radius, transform()->right(), 0,
                                                            layerMask);
  }
  if (hits.empty()) return;
  // Every chunk gets the same circle; one polygon serves them all.
  const field::Path hole = getHolePos(c, c, radius);
  for (const platform::RaycastHit& hit : hits) {
    soilChunk* chunk = chunkOf(hit.collider);
    if (!chunk) continue;
    dig(c, chunk, hole, radius);
    // The claim follows the cut whatever it removed, also when it emptied the chunk.
    if (gameManagerScript && !chunk->claimed) {
      gameManagerScript->setPlayerProgress(t);
      chunk->claimed = true;
      if (onClaim) onClaim(*chunk, t);
    }
  }
}

void cutter::dig(Vector2 /*cutPosition*/, soilChunk* soilChunk, const field::Path& cutterPath,
                 float /*radius*/) {
  if (!soilChunk) return;
  // A polygon that already left this very shape unchanged would again.
  if (soilChunk->alreadyCutBy(cutterPath)) {
    Profiler::count(skippedCount);
    return;
  }
  {
    ProfileScope timed(clipPhase);
    shapeCutter_.subtract(soilChunk->path, soilChunk->holes, cutterPath, cutResult_);
  }
  if (!cutResult_.changed) {
    Profiler::count(missedCount);
    soilChunk->rememberCut(cutterPath);
    return;
  }
  applyCut(soilChunk, cutResult_.shapes);
}

void cutter::applyCut(soilChunk* chunk, std::vector<field::Shape>& shapes) {
  ProfileScope timed(rebuildPhase);
  if (shapes.empty()) {
    // Nothing left: the chunk goes out of play with its last outline and meshes.
    chunk->gameObject()->setActive(false);
  } else {
    const int templateIndex = chunk->ID;
    chunk->UpdateMesh(std::move(shapes[0]));
    for (std::size_t k = 1; k < shapes.size(); ++k) {
      // A piece starts as a copy of the chunk's template: unclaimed, with the template's ID.
      soilChunk* piece = makeChunk(templateIndex);
      if (!piece) continue;
      piece->UpdateMesh(std::move(shapes[k]));
    }
  }
}

void cutter::cutPath(Vector3 startPos, Vector3 endPos, float radius) {
  const Vector2 a{startPos.x, startPos.z};
  const Vector2 b{endPos.x, endPos.z};
  if (!canReach(a, radius) || !canReach(b, radius)) return;
  const Vector3 d = endPos - startPos;
  auto hits = scene()->system<platform::PhysicsWorld>().sphereCastAll(startPos, radius, d.normalized(),
                                                                      d.magnitude(), kCutLayerMask);
  for (const platform::RaycastHit& hit : hits) {
    if (soilChunk* chunk = chunkOf(hit.collider)) dig(a, chunk, getHolePos(a, b, radius), radius);
  }
}

void cutter::cutBoxAt(Vector3 pos, Vector2 size, float angle, bool /*animated*/) {
  const Vector2 c{pos.x, pos.y};
  if (!canReach(c, 0.5f * std::hypot(size.x, size.y))) return;
  auto hits =
      scene()->system<platform::PhysicsWorld>().boxCastAll2D(c, size, angle, Vector2{1, 0}, 0, kCutLayerMask);
  for (const platform::RaycastHit2D& hit : hits) {
    soilChunk* chunk = hit.collider ? hit.collider->gameObject()->getComponent<soilChunk>() : nullptr;
    if (chunk) dig(c, chunk, getBoxPos(c, size, angle), 0);
  }
}

field::Path cutter::getHolePos(Vector2 endPos, Vector2 startPos, float radius) const {
  return field::getHolePos(endPos, startPos, radius, scale);
}

field::Path cutter::getBoxPos(Vector2 pos, Vector2 size, float angle) const {
  return field::getBoxPos(pos, size, angle, scale);
}
