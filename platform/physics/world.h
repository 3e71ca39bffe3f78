#pragma once
// PhysicsWorld: the scene's physics, a FrameSystem made on first use (scene.system<PhysicsWorld>())
// by the first collider or body that becomes active. The frame loop calls physicsStep (bodies
// move, poses are read) and then triggerContacts (new trigger pairs are reported) once per
// fixed step. Behaviours normally go through the flat Physics / Physics2D calls in queries.h and
// physics2d.h, which reach the world of Scene::current().
// Files: worldRecords.cpp (membership and settings), worldContacts.cpp (the fixed step and trigger
// contacts), worldSolids.cpp (solid contacts), worldQueries.cpp (casts, overlaps, the planar
// sweep); worldDetail.h their helpers.
//
// Solid contacts: after the bodies have moved in a step (velocities, movePosition), every
// non-trigger sphere, capsule or box on a non-kinematic body is pushed out of the non-trigger
// spheres, capsules and boxes it overlaps on layers that collide with its own. Static colliders
// (no body) and kinematic bodies do not move; two moving bodies share the push by inverse mass.
// The solver projects positions: a few Gauss-Seidel rounds over the step's pairs, each moving
// the bodies apart by the overlap it finds, then the part of each pushed body's velocity that
// ran into the push is dropped (no bounce, no friction). Mesh colliders never push.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/changeJournal.h"
#include "platform/core/frameSystem.h"
#include "platform/core/vector.h"
#include "platform/physics/geometry.h"
#include "platform/physics/hits.h"
#include "platform/physics/layers.h"
#include "platform/physics/penetration.h"
#include "platform/physics/spatialGrid.h"
#include "platform/scene/ref.h"

namespace platform {

class Scene;
class GameObject;
class Collider;
class Collider2D;
class Mesh;
class Transform;
class Rigidbody;
struct RaycastHit2D;

class PhysicsWorld final : public FrameSystem {
 public:
  static constexpr float infinity = std::numeric_limits<float>::infinity();

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Frame-loop phases.
  void physicsStep(float dt) override;
  void triggerContacts() override;

  // Queries. Directions are normalised here; a zero direction meets nothing (sweeps still
  // report what the start sphere touches). Results of the "all" forms come in the colliders'
  // creation order; each collider appears once.
  bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = infinity,
               int layerMask = LayerMask::defaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance = infinity,
                                     int layerMask = LayerMask::defaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The nearest collider the sweep meets after leaving the start; start overlaps are skipped.
  bool sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                  float maxDistance = infinity, int layerMask = LayerMask::defaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider the sweep meets. Those the sphere already touches at the start come with
  // distance 0, point (0, 0, 0) and normal -direction; with maxDistance 0 that is all it reports.
  std::vector<RaycastHit> sphereCastAll(
      Vector3 origin, float radius, Vector3 direction, float maxDistance = infinity,
      int layerMask = LayerMask::defaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The same into `hits` (cleared first), whose storage a caller that queries every frame keeps.
  void sphereCastAll(std::vector<RaycastHit>& hits, Vector3 origin, float radius, Vector3 direction,
                     float maxDistance = infinity, int layerMask = LayerMask::defaultRaycastLayers,
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  std::vector<Collider*> overlapSphere(Vector3 position, float radius, int layerMask = LayerMask::allLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  bool checkSphere(Vector3 position, float radius, int layerMask = LayerMask::allLayers,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // The planar physics: colliders on the x-y plane (see physics2d.h). Results by distance.
  std::vector<RaycastHit2D> boxCastAll2D(Vector2 origin, Vector2 size, float angleDegrees, Vector2 direction,
                                         float distance = infinity,
                                         int layerMask = LayerMask::defaultRaycastLayers);
  std::vector<Collider2D*> overlapBoxAll2D(Vector2 point, Vector2 size, float angleDegrees,
                                           int layerMask = LayerMask::defaultRaycastLayers);

  // Brings every collider up to its transform's pose and its mesh's content now. Only the
  // colliders the change journal lists are looked at: a step over a still field costs nothing.
  void syncTransforms();
  // The colliders to bring up to date at the next step (for tests and tools).
  const ChangeJournal& journal() const { return journal_; }

  Vector3 gravity() const { return gravity_; }
  void setGravity(Vector3 g) { gravity_ = g; }
  // Rounds of the solid-contact solver per step (1 to 32; 4 by default).
  int solverIterations() const { return solverIterations_; }
  void setSolverIterations(int n) { solverIterations_ = n < 1 ? 1 : (n > 32 ? 32 : n); }
  struct SolidStats {
    int bodies = 0;  // moving bodies with a solid pair
    int pairs = 0;   // candidate pairs whose bounds met
    int pushes = 0;  // overlaps resolved, summed over the rounds
  };
  const SolidStats& lastSolidStats() const { return solidStats_; }
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void setQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
  // Pairs of colliders on ignored layer pairs make no contacts (queries are unaffected).
  void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool getIgnoreLayerCollision(int layerA, int layerB) const;

  // Tuning and inspection. The grid's cell size suits colliders of about that size; changing
  // it re-indexes everything. With the index off every query tests every collider, which is
  // what the benchmarks and agreement tests compare against.
  float cellSize() const { return grid_.cellSize(); }
  void setCellSize(float size);
  bool useSpatialIndex() const { return useIndex_; }
  void setUseSpatialIndex(bool use) { useIndex_ = use; }
  struct QueryStats {
    int candidates = 0;  // colliders looked at
    int exactTests = 0;  // colliders whose shape was tested after their bounds matched
  };
  const QueryStats& lastQueryStats() const { return stats_; }
  int colliderCount() const { return liveEntries_; }
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  Scene& scene() const { return scene_; }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Collider2D;

  struct Entry {
    Collider* collider = nullptr;
    Vector3 mn, mx;  // bounds grown by the skin
    bool indexed = false;
    bool bodyGridStale = false;  // listed in staleBodies_
    // Watched while the collider takes part: its transform, and the mesh it follows.
    Transform* transform = nullptr;
    std::uint64_t transformVersion = 0;
    const Mesh* mesh = nullptr;
    std::uint64_t registration = 0;  // unique per joining: a re-enabled collider is a new partner
    Rigidbody* body = nullptr;
    int dynamicSlot = -1;
  };
  // What a query reads of every candidate, one cache line per collider by entry id: colliders
  // made one after another (a floor's tiles, row by row) lie side by side, and a query that
  // meets a patch of them walks a few runs of memory instead of chasing each collider.
  struct alignas(64) Hot {
    Vector3 mn, mx;  // exact world bounds, as the shape has them
    std::uint32_t stamp = 0;
    std::uint8_t flags = 0;
    // The object's layer, copied when the collider joins and whenever the object changes it, and
    // its transform for the hits: a query never reaches into the object, a page of its own.
    std::uint8_t layer = 0;
    std::uint64_t serial = 0;
    Transform* transform = nullptr;
    Collider* collider = nullptr;
    std::uint32_t first = 0, count = 0;  // mesh: its corners in the pool
  };
  static_assert(sizeof(Hot) == 64);
  enum : std::uint8_t { kIndexed = 1, kTrigger = 2, kMesh = 4, kBody = 8, kCovers = 16 };
  // A candidate that passed its bounds, with what they already told about it.
  struct Survivor {
    enum Verdict : std::uint8_t { Shape, Triangles, Touches, Misses };
    std::uint32_t id;
    Verdict verdict;
  };
  struct Found {
    std::uint64_t serial;
    std::uint32_t id;
  };
  struct Pair {
    std::uint64_t lo, hi;  // registrations
    bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool operator==(const Pair& o) const { return lo == o.lo && hi == o.hi; }
  };

  // Membership, called by the components.
  void addCollider(Collider* c);
  void removeCollider(Collider* c);
  void refreshCollider(Collider* c);
  void triggerChanged(Collider* c);
  void layerChanged(Collider* c, int layer);
  // A mesh collider is about to hold `mesh` instead of what it holds now.
  void meshHandedOver(Collider* c, const Mesh* mesh);
  void follow(std::uint32_t id, const Mesh* mesh);
  // The pool moved its blocks: every mesh record learns its new place.
  void poolMoved();
  void addBody(Rigidbody* b);
  void removeBody(Rigidbody* b);
  void addCollider2D(Collider2D* c);
  void removeCollider2D(Collider2D* c);

  void solveContacts();
  void refresh(std::uint32_t id);
  // Keeps the counts by layer: called with -1 before and +1 after a change of flags or layer.
  void countKinds(std::uint32_t id, int sign);
  static std::uint32_t layersHolding(const int (&counts)[32]);  // the layers whose count is above 0
  // The broad phase among body-carried colliders: their grown bounds, sorted by their low x, so
  // that a sweep along x meets each pair whose boxes overlap. Crowds of bodies pack the grid's
  // cells with many colliders apiece; the sweep reads one short array instead.
  struct SweepBox {
    float mnx, mxx, mny, mxy, mnz, mxz;
    std::uint32_t id;
    std::uint8_t layer, flags;
  };
  // solidsOnly: the solid colliders; otherwise those that may make a trigger contact.
  const std::vector<SweepBox>& sweepMovers(bool solidsOnly);
  static bool sweepMeet(const SweepBox& a, const SweepBox& b) {
    return a.mny <= b.mxy && b.mny <= a.mxy && a.mnz <= b.mxz && b.mnz <= a.mxz;
  }
  bool collides(std::uint8_t a, std::uint8_t b) const { return !((ignoredLayers_[a] >> b) & 1u); }
  void updateBody(std::uint32_t id);
  void rebodySubtree(Rigidbody* b);
  // The nearest body at or above the collider; `known`, when given, is one that carries it.
  Rigidbody* findBody(const Collider* c, const Rigidbody* known = nullptr) const;
  bool passes(const Hot& h, int layerMask, bool hitTriggers) const;
  bool hitTriggers(QueryTriggerInteraction q) const;
  std::uint32_t nextStamp();
  // Gathers the candidates whose cells meet the x-z box (or every entry) into scratch_.
  void gather(float minX, float minZ, float maxX, float maxZ, std::uint32_t stamp);
  void gatherAll(std::uint32_t stamp);
  // The same among colliders with no body only (the contact passes' still partners).
  void gatherStill(float minX, float minZ, float maxX, float maxZ, std::uint32_t stamp);
  // The box covered by either grid's cells; false when both are empty.
  bool occupied(float& minX, float& minZ, float& maxX, float& maxZ);
  // Puts the entry in the grid its body or lack of one calls for, at its current bounds. Bodies
  // move at every step, often twice (their own move, then the solid pass): their grid is
  // brought up to date only when a query is about to read it (flushBodyGrid).
  void place(std::uint32_t id);
  void flushBodyGrid();
  // The same, calling f(id) for each new candidate as it is found.
  template <class F>
  void visit(float minX, float minZ, float maxX, float maxZ, std::uint32_t stamp, F&& f);
  template <class F>
  void visitAll(std::uint32_t stamp, F&& f);
  // Whether candidate id deserves an exact test: meets(entry) checks its bounds against the
  // query's. Counts the statistics.
  template <class Meets>
  bool admit(std::uint32_t id, int layerMask, bool triggers, Meets&& meets);
  void fillHit(const Entry& e, const geom::RayResult& r, RaycastHit& hit) const;
  // The sphere (c, r) against every candidate near it whose bounds meet(hot) and that passes
  // the mask and trigger filter; onHit(id) for each one it touches, until onHit returns false.
  // Candidates are screened first and their remaining data fetched together, so the memory
  // waits of a patch of colliders overlap instead of queueing.
  template <class Meets, class OnHit>
  void overlapCandidates(Vector3 c, float r, int layerMask, bool triggers, Meets&& meets, OnHit&& onHit);
  // found_ in creation order.
  void sortFound();
  // Walks a ray or sweep through the grid in pieces of about a cell, nearest first; visit
  // gets the candidates of each piece and the distance where the next piece starts, and
  // returns false to stop.
  template <class Visit>
  void walk(Vector3 origin, Vector3 dir, float maxDistance, float radius, Visit&& visit);
  // The nearest collider along the walk that test(shape, best, result) meets within best, ties
  // to the older collider; fills hit from it. Ray casts and sphere casts both end here.
  template <class Test>
  bool closestHit(Vector3 origin, Vector3 d, float maxDistance, float radius, int layerMask, bool triggers,
                  Test&& test, RaycastHit& hit);

  Scene& scene_;
  std::vector<Entry> entries_;
  ChangeJournal journal_;  // entries whose pose or mesh changed since the last step
  std::vector<Hot, detail::BlockAllocator<Hot>> hot_;  // by entry id, beside entries_
  geom::CornerPool pool_;                              // mesh colliders' world triangles, by entry id
  std::vector<Vector3> building_;                      // lent to a collider while it writes its corners
  std::vector<std::uint32_t> freeEntries_;
  int liveEntries_ = 0;
  std::vector<std::uint32_t> dynamic_;  // entries with a body
  std::vector<Rigidbody*> bodies_;      // joining order
  std::vector<Collider2D*> colliders2D_;
  detail::SpatialGrid grid_;      // colliders with no body
  detail::SpatialGrid bodyGrid_;  // body-carried colliders
  std::vector<std::uint32_t> staleBodies_;
  bool useIndex_ = true;
  std::vector<std::uint32_t> scratch_;
  std::vector<Survivor> survivors_;
  std::vector<Found> found_;
  std::uint32_t stamp_ = 0;
  std::uint64_t registrations_ = 0;
  std::vector<Pair> touching_;  // sorted
  Vector3 gravity_{0, -9.81f, 0};
  bool queriesHitTriggers_ = true;
  std::uint32_t ignoredLayers_[32] = {};
  int triggersOnLayer_[32] = {};
  int staticSolidsOnLayer_[32] = {};  // indexed solids (not meshes, not triggers) with no body
  std::vector<SweepBox> sweep_;
  std::vector<std::uint32_t> sweepOrder_[2];  // the last sweep's ids in order, by kind of sweep
  std::vector<std::uint32_t> sweepMark_;      // by entry id
  std::uint32_t sweepStamp_ = 0;
  QueryStats stats_;
  // The solid-contact pass's working lists, kept between steps for their storage.
  struct SolidBody {
    Rigidbody* body;
    Vector3 shift;
    float inverseMass;
  };
  struct SolidPart {
    std::uint32_t id;
    int body;  // in solidBodies_, or -1 when it does not move
    geom::Solid shape;
  };
  struct SolidPair {
    int a, b;  // in solidParts_
    Vector3 tie;
  };
  std::vector<SolidBody> solidBodies_;
  std::vector<SolidPart> solidParts_;
  std::vector<SolidPair> solidPairs_;
  std::vector<int> partOfEntry_;  // by entry id, -1 outside the pass
  int solverIterations_ = 4;
  SolidStats solidStats_;
};

}  // namespace platform
