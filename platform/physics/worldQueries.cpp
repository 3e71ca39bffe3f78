/*
 * Answers ray casts, sphere sweeps, sphere overlaps and planar box casts against the world's
 * colliders. A 3D query gathers candidate ids from two grids, one for still and one for
 * body-carried colliders, screens them by bounds, layer and trigger flag in the hot_ records, and
 * leaves the exact answer to the geometry functions. Casts are cut into pieces along the path, so
 * that a closest-hit search can stop early. The stamp, the scratch lists and the stats are members
 * shared by these queries, so one must finish before the next begins. The planar queries use no
 * index and go through the list of 2D colliders.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/physics/worldDetail.h"
#include "platform/render/mesh.h"
#include "platform/scene/scene.h"

namespace platform {

using namespace detail;

// Ray casts, sphere sweeps and overlaps against the index, and the planar box sweep.

// ---- query plumbing ----

bool PhysicsWorld::hitTriggers(QueryTriggerInteraction q) const {
  // UseGlobal defers to the world's own setting; a value that is neither of these two leaves
  // triggers out.
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
}

bool PhysicsWorld::passes(const Hot& h, int layerMask, bool triggers) const {
  if (!h.collider) return false;
  if (!triggers && (h.flags & kTrigger)) return false;
  return inMask(layerMask, h.layer);
}

// Each search takes a new number and marks the records it has seen with it, which saves clearing
// the marks every time. When the counter wraps to 0, all marks are wiped and counting resumes at
// 1; otherwise a mark left from long ago could equal a new stamp and hide its collider.
std::uint32_t PhysicsWorld::nextStamp() {
  if (++stamp_ == 0) {
    for (Hot& h : hot_) h.stamp = 0;
    stamp_ = 1;
  }
  return stamp_;
}

// The full scan, used when the grids are off or refuse a query. Entries that already carry the
// stamp are skipped, so it can follow a grid query that stopped halfway without handing an id out
// twice.
template <class F>
void PhysicsWorld::visitAll(std::uint32_t stamp, F&& f) {
  for (std::uint32_t id = 0; id < hot_.size(); ++id) {
    Hot& h = hot_[id];
    if ((h.flags & kIndexed) && h.stamp != stamp) {
      h.stamp = stamp;
      f(id);
    }
  }
}

// Hands f each id near the box once per stamp, though a collider may lie in several cells. The
// fallback hands over entries from anywhere in the world, so callers must still test bounds
// themselves.
template <class F>
void PhysicsWorld::visit(float minX, float minZ, float maxX, float maxZ, std::uint32_t stamp, F&& f) {
  if (useIndex_) {
    // Entries sit in the cells of their exact bounds, half-open; the margin reaches what only
    // touches the box.
    constexpr float m = 2 * kSkin;
    auto once = [&](std::uint32_t id) {
      Hot& h = hot_[id];
      if (h.stamp != stamp) {
        h.stamp = stamp;
        f(id);
      }
    };
    // place() only queues body-carried colliders as stale. Their cells are written here, before
    // the body grid is read, or the query would find them where they used to be.
    flushBodyGrid();
    if (grid_.query(minX - m, minZ - m, maxX + m, maxZ + m, once) &&
        bodyGrid_.query(minX - m, minZ - m, maxX + m, maxZ + m, once))
      return;
  }
  visitAll(stamp, f);
}

// The counterpart of gather() for colliders without a body. place() keeps body-carried ones out of
// grid_, so only the full scan has to test for kBody.
void PhysicsWorld::gatherStill(float minX, float minZ, float maxX, float maxZ, std::uint32_t stamp) {
  scratch_.clear();
  auto once = [&](std::uint32_t id) {
    Hot& h = hot_[id];
    if (h.stamp != stamp) {
      h.stamp = stamp;
      scratch_.push_back(id);
    }
  };
  constexpr float m = 2 * kSkin;  // as in visit()
  if (!useIndex_ || !grid_.query(minX - m, minZ - m, maxX + m, maxZ + m, once))
    visitAll(stamp, [&](std::uint32_t id) {
      if (!(hot_[id].flags & kBody)) scratch_.push_back(id);
    });
}

// Joins the occupied extents of both grids: still cells over x 0 to 10 and body cells over -5 to 3
// give -5 to 10. Returns false when both are empty, and the outputs then mean nothing.
bool PhysicsWorld::occupied(float& minX, float& minZ, float& maxX, float& maxZ) {
  flushBodyGrid();
  float a0, b0, a1, b1;
  const bool still = grid_.occupied(minX, minZ, maxX, maxZ);
  if (!bodyGrid_.occupied(a0, b0, a1, b1)) return still;
  // With no still cells the outputs hold no extent to merge with, so they are overwritten instead
  // of passed through min and max.
  if (!still) {
    minX = a0, minZ = b0, maxX = a1, maxZ = b1;
    return true;
  }
  minX = std::min(minX, a0), minZ = std::min(minZ, b0), maxX = std::max(maxX, a1), maxZ = std::max(maxZ, b1);
  return true;
}

// Appends without clearing, so the caller empties scratch_ first.
void PhysicsWorld::gatherAll(std::uint32_t stamp) {
  visitAll(stamp, [&](std::uint32_t id) { scratch_.push_back(id); });
}

void PhysicsWorld::gather(float minX, float minZ, float maxX, float maxZ, std::uint32_t stamp) {
  scratch_.clear();
  visit(minX, minZ, maxX, maxZ, stamp, [&](std::uint32_t id) { scratch_.push_back(id); });
}

// The shared filter in front of an exact test; each query supplies its own bounds test as meets.
// In the stats, candidates counts every id tried and exactTests those that get through.
template <class Meets>
bool PhysicsWorld::admit(std::uint32_t id, int layerMask, bool triggers, Meets&& meets) {
  // Cheapest first: the entry's own bounds, then the layer and trigger flag.
  ++stats_.candidates;
  const Hot& h = hot_[id];
  if (!(h.flags & kIndexed) || !meets(h) || !passes(h, layerMask, triggers)) return false;
  ++stats_.exactTests;
  return true;
}

// Calls onHit for each collider that touches the sphere, in no set order, until onHit returns
// false. Callers that need a fixed order collect the ids and sort them afterwards.
template <class Meets, class OnHit>
void PhysicsWorld::overlapCandidates(Vector3 c, float r, int layerMask, bool triggers, Meets&& meets,
                                     OnHit&& onHit) {
  // In three sweeps, each asking for all the memory the next one reads before reading any of
  // it, so that the waits of a patch of colliders overlap instead of queueing: the grid's ids
  // (their records asked for); the records alone (bounds, trigger flag, and for meshes whether
  // the sphere holds or misses them whole) and, where the triangles must decide, asking for
  // the triangles; then the exact answer.
  float g = r + kSkin;
  constexpr float m = 2 * kSkin;  // as in visit()
  scratch_.clear();
  // No stamp is checked here, since that would read the very record being asked for. An id found
  // in several cells therefore lands in scratch_ more than once, and the repeats are dropped in
  // the next sweep.
  auto ask = [&](std::uint32_t id) {
    __builtin_prefetch(&hot_[id]);
    scratch_.push_back(id);
  };
  flushBodyGrid();
  // If either grid refuses, the ids gathered so far are not used and the full scan below screens
  // every indexed entry instead.
  bool walked = useIndex_ && grid_.query(c.x - g - m, c.z - g - m, c.x + g + m, c.z + g + m, ask) &&
                bodyGrid_.query(c.x - g - m, c.z - g - m, c.x + g + m, c.z + g + m, ask);
  survivors_.clear();
  const Vector3* corners = pool_.base();
  auto screen = [&](std::uint32_t id) {
    ++stats_.candidates;
    const Hot& h = hot_[id];
    if (!(h.flags & kIndexed) || !meets(h) || (!triggers && (h.flags & kTrigger)) ||
        !inMask(layerMask, h.layer))
      return;
    Survivor::Verdict verdict = Survivor::Shape;
    if (h.flags & kMesh) {
      geom::Reach reach = geom::sphereReachesBounds(h.mn, h.mx, c, r);
      if (reach == geom::Reach::Near && (h.flags & kCovers)) {
        // A whole tile: its rectangle decides, and its triangles are never read.
        verdict = geom::sphereMeetsBox(h.mn, h.mx, c, r) ? Survivor::Touches : Survivor::Misses;
      } else if (reach == geom::Reach::Near) {
        verdict = Survivor::Triangles;
        // A small tile's worth of them; a large mesh streams in behind.
        const char* first = reinterpret_cast<const char*>(corners + h.first);
        // At most four lines of 64 bytes are asked for. At 12 bytes a corner, 10 corners make 120
        // bytes and two requests, while 100 corners are cut off at 256 bytes and four.
        std::size_t bytes = std::min<std::size_t>(h.count * sizeof(Vector3), 4 * 64);
        for (std::size_t off = 0; off < bytes; off += 64) __builtin_prefetch(first + off);
      } else {
        verdict = reach == geom::Reach::Holds ? Survivor::Touches : Survivor::Misses;
      }
    }
    // Whole misses are kept as well; the last sweep counts them among the exact tests and then
    // reports nothing for them.
    survivors_.push_back({id, verdict});
  };
  std::uint32_t stamp = nextStamp();
  if (walked) {
    for (std::uint32_t id : scratch_) {
      Hot& h = hot_[id];
      if (h.stamp == stamp) continue;
      h.stamp = stamp;
      screen(id);
    }
  } else {
    visitAll(stamp, screen);
  }
  for (const Survivor& s : survivors_) {
    const Hot& h = hot_[s.id];
    ++stats_.exactTests;
    bool touches = false;
    switch (s.verdict) {
      case Survivor::Shape:
        touches = geom::overlapSphere(h.collider->shape_, c, r);
        break;
      case Survivor::Triangles:
        touches = geom::sphereMeetsTriangles(pool_.base() + h.first, h.count, c, r);
        break;
      case Survivor::Touches:
        touches = true;
        break;
      case Survivor::Misses:
        break;
    }
    if (touches && !onHit(s.id)) return;
  }
}

// Gives the same creation order as sortBySerial(), but from serials copied into found_, so
// comparing two entries follows no collider pointer.
void PhysicsWorld::sortFound() {
  if (found_.size() > 1)
    std::sort(found_.begin(), found_.end(),
              [](const Found& a, const Found& b) { return a.serial < b.serial; });
}

// Feeds visit the candidates along the path, nearest piece first. The second argument is the
// distance at which the next piece starts, or infinity when none follows, and returning false ends
// the walk. One stamp serves all pieces, so a collider spanning several is handed over only with
// the first that finds it; the visitor must therefore test it against the whole path, not just
// that piece. dir must have unit length or be zero, since the piece limits are used as distances.
template <class Visit>
void PhysicsWorld::walk(Vector3 origin, Vector3 dir, float maxDistance, float radius, Visit&& visit) {
  std::uint32_t stamp = nextStamp();
  float grow = radius + kSkin;
  auto single = [&] {
    gather(origin.x - grow, origin.z - grow, origin.x + grow, origin.z + grow, stamp);
    visit(scratch_, PhysicsWorld::infinity);
  };
  float ox0, oz0, ox1, oz1;
  if (!useIndex_ || !occupied(ox0, oz0, ox1, oz1)) {
    if (!useIndex_) {
      scratch_.clear();
      gatherAll(stamp);
      visit(scratch_, PhysicsWorld::infinity);
    } else {
      single();  // only the oversize list can answer
    }
    return;
  }
  float dx = dir.x, dz = dir.z;
  // The horizontal share of the direction. The grids divide only x and z, so a path going almost
  // straight up or down is served by one gather around the origin.
  float flat = std::sqrt(dx * dx + dz * dz);
  if (maxDistance == 0 || flat < 1e-6f) {
    single();
    return;
  }
  // Clip [0, maxDistance] to the stretch where the path crosses the occupied cells.
  float t0 = 0, t1 = maxDistance;
  float lo[2] = {ox0 - grow, oz0 - grow}, hi[2] = {ox1 + grow, oz1 + grow};
  float o[2] = {origin.x, origin.z}, d[2] = {dx, dz};
  for (int i = 0; i < 2; ++i) {
    // The path runs parallel to this pair of sides, and dividing by d would be meaningless. Either
    // the origin lies between them and the axis sets no limit, or t1 = -1 empties the stretch, as
    // t0 is never below 0.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) t1 = -1;
      continue;
    }
    // Distances at which the path enters and leaves the extent on this axis. From 0 in direction
    // 1, sides at 20 and 50 give a = 20 and b = 50; with a maxDistance of 30 the stretch left is
    // 20 to 30. At least one axis gets here, which also cuts an infinite maxDistance down to the
    // extent.
    float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (!(t0 <= t1)) {
    single();  // misses every cell; the oversize list may still answer
    return;
  }
  float span = t1 - t0;
  // About one piece per cell of horizontal travel: a span of 30 with flat 0.5 over cells of 4 is
  // 3.75, so 4 pieces. The clamp comes before the cast because a double beyond the range of int
  // can't be converted.
  double pieces = std::ceil(double(span) * flat / grid_.cellSize());
  int n = static_cast<int>(std::clamp(pieces, 1.0, 1e6));
  for (int k = 0; k < n; ++k) {
    float ta = t0 + span * float(k) / float(n);
    // The last piece takes t1 itself, so rounding can't leave a gap at the end of the path.
    float tb = k + 1 == n ? t1 : t0 + span * float(k + 1) / float(n);
    float ax = origin.x + dx * ta, az = origin.z + dz * ta;
    float bx = origin.x + dx * tb, bz = origin.z + dz * tb;
    gather(std::min(ax, bx) - grow, std::min(az, bz) - grow, std::max(ax, bx) + grow, std::max(az, bz) + grow,
           stamp);
    if (!visit(scratch_, k + 1 == n ? PhysicsWorld::infinity : tb)) return;
  }
}

// Turns a geometry result into the hit a caller sees. The triangle, barycentric and texture fields
// keep their defaults unless a triangle was hit and the entry follows a mesh.
void PhysicsWorld::fillHit(const Entry& e, const geom::RayResult& r, RaycastHit& hit) const {
  hit = RaycastHit{};
  Collider* c = e.collider;
  hit.collider = c;
  hit.rigidbody = e.body;
  // A collider carried by a body reports the body's transform, even when it sits on a child
  // object.
  hit.transform = e.body ? e.body->transform() : c->transform();
  hit.point = r.point;
  hit.normal = r.normal;
  hit.distance = r.distance;
  if (r.triangle < 0 || !e.mesh) return;
  const geom::Shape& s = c->shape_;
  // When triOrigin is filled, the shape's triangle numbers differ from those reported and are
  // translated through it; the corner lookup below still needs the shape's own number.
  hit.triangleIndex = s.triOrigin.empty() ? r.triangle : s.triOrigin[r.triangle];
  // The three weights add up to 1: u = 0.25 and v = 0.25 leave 0.5 for the first corner.
  float w = 1 - r.u - r.v;
  hit.barycentricCoordinate = {w, r.u, r.v};
  int ia = s.tris[r.triangle * 3], ib = s.tris[r.triangle * 3 + 1], ic = s.tris[r.triangle * 3 + 2];
  auto blend = [&](const std::vector<Vector2>& uv, Vector2& out) {
    int n = static_cast<int>(uv.size());
    // A mesh may carry no coordinates, or too few for these corners. The output then keeps its
    // default, and the false result steers the lightmap choice below.
    if (ia >= n || ib >= n || ic >= n) return false;
    out = uv[ia] * w + uv[ib] * r.u + uv[ic] * r.v;
    return true;
  };
  bool has1 = blend(e.mesh->uv(), hit.textureCoord);
  bool has2 = blend(e.mesh->uv2(), hit.textureCoord2);
  hit.lightmapCoord = has2 ? hit.textureCoord2 : (has1 ? hit.textureCoord : Vector2{});
}

// ---- queries ----

template <class Test>
bool PhysicsWorld::closestHit(Vector3 origin, Vector3 d, float maxDistance, float radius, int layerMask,
                              bool triggers, Test&& test, RaycastHit& hit) {
  // best shrinks with each accepted hit and is the range given to both the bounds test and the
  // exact test. Hits at 12 and then 7 leave 7, and a collider at 9 is then out of range. bestId
  // stays -1 until something is hit, so the starting maxDistance isn't taken for a result.
  float best = maxDistance;
  int bestId = -1;
  geom::RayResult bestResult;
  // Growing the bounds by the radius lets the sphere's centre be tested as a plain ray.
  Vector3 grow{radius, radius, radius};
  walk(origin, d, maxDistance, radius, [&](const std::vector<std::uint32_t>& cands, float nextStart) {
    for (std::uint32_t id : cands) {
      if (!admit(id, layerMask, triggers, [&](const Hot& h) {
            return geom::rayMeetsBounds(origin, d, best, grownMin(h.mn) - grow, grownMax(h.mx) + grow);
          }))
        continue;
      const Hot& h = hot_[id];
      geom::RayResult r;
      if (!test(h.collider->shape_, best, r)) continue;
      // Equal distances go to the older collider, so ties resolve the same way every run.
      if (bestId < 0 || r.distance < bestResult.distance ||
          (r.distance == bestResult.distance && h.serial < hot_[bestId].serial)) {
        bestId = static_cast<int>(id);
        bestResult = r;
        best = r.distance;
      }
    }
    // Pieces further on start beyond the best hit: none of theirs can be nearer.
    return !(bestId >= 0 && best <= nextStart);
  });
  if (bestId < 0) return false;
  fillHit(entries_[bestId], bestResult, hit);
  return true;
}

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction q) {
  stats_ = {};
  Vector3 d = direction.normalized();
  // Written as a negation so that a NaN distance is refused along with negative ones. A distance
  // of 0 is allowed here, unlike in sphereCast().
  if (d.sqrMagnitude() == 0 || !(maxDistance >= 0) || !finite(origin)) return false;
  return closestHit(
      origin, d, maxDistance, 0, layerMask, hitTriggers(q),
      [&](const geom::Shape& shape, float best, geom::RayResult& r) {
        return geom::raycast(shape, origin, d, best, r);
      },
      hit);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction q) {
  stats_ = {};
  std::vector<RaycastHit> hits;
  Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0 || !(maxDistance >= 0) || !finite(origin)) return {};
  bool triggers = hitTriggers(q);
  // Every hit is wanted, so the range stays at maxDistance and the visitor never ends the walk
  // early.
  walk(origin, d, maxDistance, 0, [&](const std::vector<std::uint32_t>& cands, float) {
    for (std::uint32_t id : cands) {
      if (!admit(id, layerMask, triggers, [&](const Hot& h) {
            return geom::rayMeetsBounds(origin, d, maxDistance, grownMin(h.mn), grownMax(h.mx));
          }))
        continue;
      geom::RayResult r;
      if (!geom::raycast(hot_[id].collider->shape_, origin, d, maxDistance, r)) continue;
      fillHit(entries_[id], r, hits.emplace_back());
    }
    return true;
  });
  sortBySerial(hits);
  return hits;
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                    float maxDistance, int layerMask,
                                                    QueryTriggerInteraction q) {
  std::vector<RaycastHit> hits;
  sphereCastAll(hits, origin, radius, direction, maxDistance, layerMask, q);
  return hits;
}

void PhysicsWorld::sphereCastAll(std::vector<RaycastHit>& hits, Vector3 origin, float radius,
                                 Vector3 direction, float maxDistance, int layerMask,
                                 QueryTriggerInteraction q) {
  stats_ = {};
  // Cleared before the checks, so refused input leaves an empty list and not the previous answer.
  hits.clear();
  if (!(maxDistance >= 0) || !finite(origin) || std::isnan(radius)) return;
  // A negative radius counts as 0, while NaN has already been refused above.
  float r = radius > 0 ? radius : 0;
  Vector3 d = direction.normalized();
  // Without a direction the sweep goes nowhere: what it touches at the start is the answer.
  float reach = d.sqrMagnitude() == 0 ? 0 : maxDistance;
  bool triggers = hitTriggers(q);
  Vector3 grow{r, r, r};
  if (reach == 0) {
    // Only what the sphere touches where it stands: the query a game may make many times a frame.
    found_.clear();
    overlapCandidates(
        origin, r, layerMask, triggers,
        [&](const Hot& h) {
          // At distance 0 this asks only whether the origin lies inside the bounds grown by the
          // radius.
          return geom::rayMeetsBounds(origin, d, 0, grownMin(h.mn) - grow, grownMax(h.mx) + grow);
        },
        [&](std::uint32_t id) {
          found_.push_back({hot_[id].serial, id});
          return true;
        });
    sortFound();
    hits.reserve(found_.size());
    // One hit is reused for the whole list. Only the collider, body and transform differ between
    // entries; the point and distance keep their defaults, since nothing was travelled.
    RaycastHit hit;
    hit.normal = -d;
    for (const Found& f : found_) {
      const Hot& h = hot_[f.id];
      hit.collider = h.collider;
      // entries_ is read only for body-carried colliders; the rest get everything from the hot_
      // record already at hand.
      Rigidbody* body = (h.flags & kBody) ? entries_[f.id].body : nullptr;
      hit.rigidbody = body;
      hit.transform = body ? body->transform() : h.transform;
      hits.push_back(hit);
    }
    return;
  }
  walk(origin, d, reach, r, [&](const std::vector<std::uint32_t>& cands, float) {
    for (std::uint32_t id : cands) {
      if (!admit(id, layerMask, triggers, [&](const Hot& h) {
            return geom::rayMeetsBounds(origin, d, reach, grownMin(h.mn) - grow, grownMax(h.mx) + grow);
          }))
        continue;
      Entry& e = entries_[id];
      geom::RayResult res;
      geom::Sweep s = geom::sweepSphere(e.collider->shape_, origin, r, d, reach, res);
      if (s == geom::Sweep::Miss) continue;
      RaycastHit& h = hits.emplace_back();
      // A collider touched at the start has no point of entry, so res is not used. The hit gets
      // the reversed direction as its normal and keeps the default point and distance.
      if (s == geom::Sweep::StartOverlap) {
        h.collider = e.collider;
        h.rigidbody = e.body;
        h.transform = e.body ? e.body->transform() : e.collider->transform();
        h.normal = -d;
      } else {
        fillHit(e, res, h);
      }
    }
    return true;
  });
  sortBySerial(hits);
}

bool PhysicsWorld::sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction q) {
  stats_ = {};
  Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0 || !(maxDistance > 0) || !finite(origin) || std::isnan(radius)) return false;
  float r = radius > 0 ? radius : 0;
  return closestHit(
      origin, d, maxDistance, r, layerMask, hitTriggers(q),
      [&](const geom::Shape& shape, float best, geom::RayResult& res) {
        // Only a real hit counts: a collider the sphere already touches at the start is passed
        // over here, whereas sphereCastAll() reports it.
        return geom::sweepSphere(shape, origin, r, d, best, res) == geom::Sweep::Hit;
      },
      hit);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vector3 position, float radius, int layerMask,
                                                   QueryTriggerInteraction q) {
  stats_ = {};
  // A negative or NaN radius yields nothing here, while the sphere casts treat a negative one as
  // 0.
  if (!(radius >= 0) || !finite(position)) return {};
  bool triggers = hitTriggers(q);
  float g = radius + kSkin;
  Vector3 ext{g, g, g};
  found_.clear();
  overlapCandidates(
      position, radius, layerMask, triggers,
      [&](const Hot& h) {
        return boundsMeet(position - ext, position + ext, grownMin(h.mn), grownMax(h.mx));
      },
      [&](std::uint32_t id) {
        found_.push_back({hot_[id].serial, id});
        return true;
      });
  sortFound();
  // The answer is copied out because found_ is reused by the next query.
  std::vector<Collider*> found(found_.size());
  for (std::size_t i = 0; i < found_.size(); ++i) found[i] = hot_[found_[i].id].collider;
  return found;
}

bool PhysicsWorld::checkSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction q) {
  stats_ = {};
  if (!(radius >= 0) || !finite(position)) return false;
  bool triggers = hitTriggers(q);
  float g = radius + kSkin;
  Vector3 ext{g, g, g};
  bool any = false;
  overlapCandidates(
      position, radius, layerMask, triggers,
      [&](const Hot& h) {
        return boundsMeet(position - ext, position + ext, grownMin(h.mn), grownMax(h.mx));
      },
      [&](std::uint32_t) {
        // One touch settles the question, so returning false ends the search and leaves the other
        // survivors untested.
        any = true;
        return false;
      });
  return any;
}

// ---- planar ----

std::vector<RaycastHit2D> PhysicsWorld::boxCastAll2D(Vector2 origin, Vector2 size, float angleDegrees,
                                                     Vector2 direction, float distance, int layerMask) {
  if (!(distance >= 0) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
      !std::isfinite(angleDegrees) || !std::isfinite(size.x) || !std::isfinite(size.y))
    return {};
  geom2d::Box2 box;
  float a = angleDegrees * Mathf::deg2Rad;
  box.center = origin;
  // u and v are the box's own axes, turned by the angle: at 90 degrees u points along y and v
  // along minus x.
  box.u = {std::cos(a), std::sin(a)};
  box.v = {-std::sin(a), std::cos(a)};
  box.half = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
  Vector2 d = direction.normalized();
  float reach = d.sqrMagnitude() == 0 ? 0 : distance;
  // The swept box's bounds, for a cheap first test per collider.
  float ex = box.half.x * std::fabs(box.u.x) + box.half.y * std::fabs(box.v.x);
  // A box of 2 by 4 has half sizes 1 and 2; turned by 90 degrees it reaches ex = 2 sideways and ey
  // = 1 upwards.
  float ey = box.half.x * std::fabs(box.u.y) + box.half.y * std::fabs(box.v.y);
  // Infinity times a zero component of d would be NaN, so a huge finite length stands in. Only
  // these bounds use it; the sweep itself still gets reach.
  Vector2 end = std::isfinite(reach) ? origin + d * reach : origin + d * 1e30f;
  float bx0 = std::fmin(origin.x, end.x) - ex - kSkin, bx1 = std::fmax(origin.x, end.x) + ex + kSkin;
  float by0 = std::fmin(origin.y, end.y) - ey - kSkin, by1 = std::fmax(origin.y, end.y) + ey + kSkin;

  std::vector<std::pair<std::uint64_t, RaycastHit2D>> hits;
  std::vector<Collider2D*> list = colliders2D_;
  for (Collider2D* c : list) {
    int layer = c->gameObject()->layer();
    if (((static_cast<unsigned>(layerMask) >> layer) & 1u) == 0) continue;
    auto paths = c->worldPaths();
    // Starts inside out, so a collider without a single point fails the bounds test below and is
    // skipped.
    float mnx = Mathf::infinity, mny = Mathf::infinity, mxx = -Mathf::infinity, mxy = -Mathf::infinity;
    for (auto& p : paths)
      for (Vector2 v : p) {
        mnx = std::fmin(mnx, v.x);
        mny = std::fmin(mny, v.y);
        mxx = std::fmax(mxx, v.x);
        mxy = std::fmax(mxy, v.y);
      }
    if (mnx > bx1 || mxx < bx0 || mny > by1 || mxy < by0) continue;
    float dist;
    Vector2 point, normal;
    geom2d::Sweep2 s = geom2d::sweepBox(box, d, reach, paths, dist, point, normal);
    if (s == geom2d::Sweep2::Miss) continue;
    RaycastHit2D h;
    h.collider = c;
    h.transform = c->transform();
    // Already touching at the start: the origin serves as both point and centroid, and the
    // distance and fraction keep their defaults.
    if (s == geom2d::Sweep2::StartOverlap) {
      h.point = origin;
      h.normal = -d;
      h.centroid = origin;
    } else {
      h.point = point;
      h.normal = normal;
      h.distance = dist;
      h.centroid = origin + d * dist;
      // The share of the requested distance, so a hit at 3 out of 12 gives 0.25. An infinite
      // distance has no meaningful share and gives 0.
      h.fraction = std::isfinite(distance) && distance > 0 ? dist / distance : 0;
    }
    hits.emplace_back(c->serial(), h);
  }
  // Nearest first, with equal distances in creation order; the serial is carried beside each hit
  // for this. The 3D lists, by contrast, are in creation order alone.
  std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) {
    return x.second.distance != y.second.distance ? x.second.distance < y.second.distance : x.first < y.first;
  });
  std::vector<RaycastHit2D> out;
  out.reserve(hits.size());
  for (auto& h : hits) out.push_back(h.second);
  return out;
}

std::vector<Collider2D*> PhysicsWorld::overlapBoxAll2D(Vector2 point, Vector2 size, float angleDegrees,
                                                       int layerMask) {
  std::vector<Collider2D*> out;
  // A cast with no direction and no distance finds what the box touches where it stands.
  for (auto& h : boxCastAll2D(point, size, angleDegrees, Vector2{}, 0, layerMask)) out.push_back(h.collider);
  return out;
}

}  // namespace platform
