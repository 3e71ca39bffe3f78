/*
 * Keeps planar colliders registered with the scene's physics world and sweeps an oriented box
 * against their filled outlines. A collider joins or leaves the world whenever its enabled, active
 * or removed state changes, and its outline is rebuilt from the transform each time worldPaths is
 * called. The sweep first looks for an overlap at the start, then takes the earliest touch over
 * the outline's edges, using separating axes for both. The static calls at the end forward to the
 * current scene's world.
 */
#include "platform/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/geometry.h"
#include "platform/physics/queries.h"
#include "platform/scene/scene.h"

namespace platform {

namespace {

// Serials start at 1 and grow in order of construction.
std::uint64_t nextSerial2D() {
  static std::uint64_t counter = 0;
  return ++counter;
}

float dot2(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

}  // namespace

Collider2D::Collider2D() : serial_(nextSerial2D()) {}

Collider2D::~Collider2D() {
  if (world_) world_->removeCollider2D(this);
}

void Collider2D::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  updateMembership();
}

// Acts only when the wanted state and world_ disagree, so calling it again after any state change
// does no harm. A collider needs its game object and a scene before it can register.
void Collider2D::updateMembership() {
  bool want = enabled_ && active_ && !removed_ && gameObject() && scene();
  if (want && !world_)
    scene()->system<PhysicsWorld>().addCollider2D(this);
  else if (!want && world_)
    world_->removeCollider2D(this);
}

void Collider2D::onActivationChanged(bool activeInHierarchy) {
  active_ = activeInHierarchy;
  updateMembership();
}

void Collider2D::onRemoved() {
  // Nothing here clears this flag, so enabling or activating the collider afterwards cannot
  // register it again.
  removed_ = true;
  updateMembership();
}

std::vector<std::vector<Vector2>> Collider2D::worldPaths() const {
  std::vector<std::vector<Vector2>> paths;
  localPaths(paths);
  Transform* t = transform();
  if (!t) return paths;
  const Matrix4x4& m = t->localToWorldMatrix();
  for (auto& path : paths)
    for (Vector2& p : path) {
      // The offset is added before the matrix is applied, so it turns and scales with the
      // transform. The resulting z is dropped, which flattens a tilted outline onto the x-y plane.
      Vector3 w = m.multiplyPoint3x4(Vector3{p.x + offset_.x, p.y + offset_.y, 0});
      p = {w.x, w.y};
    }
  return paths;
}

void BoxCollider2D::localPaths(std::vector<std::vector<Vector2>>& out) const {
  // A negative size gives the same outline as a positive one: (-2, 1) yields half extents 1 and
  // 0.5.
  float hx = std::fabs(size_.x) * 0.5f, hy = std::fabs(size_.y) * 0.5f;
  out.push_back({{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}});
}

std::vector<Vector2> PolygonCollider2D::getPath(int index) const {
  if (index < 0 || index >= pathCount()) return {};
  return paths_[index];
}

void PolygonCollider2D::setPath(int index, std::vector<Vector2> points) {
  if (index < 0) {
    Log::error("PolygonCollider2D path index " + std::to_string(index) + " is negative");
    return;
  }
  // Growing can leave empty paths in between: setting path 3 when only path 0 exists leaves 1 and
  // 2 empty, and localPaths skips them.
  if (index >= pathCount()) paths_.resize(index + 1);
  paths_[index] = std::move(points);
}

void PolygonCollider2D::localPaths(std::vector<std::vector<Vector2>>& out) const {
  for (const auto& p : paths_)
    if (!p.empty()) out.push_back(p);
}

namespace geom2d {

namespace {

constexpr float kSkin = geom::kSkin;

bool insideBox(const Box2& b, Vector2 p) {
  Vector2 r = p - b.center;
  return std::fabs(dot2(r, b.u)) <= b.half.x + kSkin && std::fabs(dot2(r, b.v)) <= b.half.y + kSkin;
}

// Counts the edges crossed by a ray from p towards +x. The parity runs on across all the paths, so
// a point within an inner path flips twice and ends up outside, which makes that path a hole.
bool insidePaths(const std::vector<std::vector<Vector2>>& paths, Vector2 p) {
  bool in = false;
  for (const auto& path : paths) {
    std::size_t n = path.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      Vector2 a = path[i], b = path[j];
      // An edge counts only when its ends lie on different sides of p.y, with an end exactly at
      // p.y taken as not above. A corner shared by two edges is thus not counted twice on the way
      // through, and b.y - a.y is never zero in the division.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
  }
  return in;
}

// The separating axes of a box against a segment: the box's two and the segment's normal.
int axesFor(const Box2& b, Vector2 p, Vector2 q, Vector2 axes[3]) {
  axes[0] = b.u;
  axes[1] = b.v;
  Vector2 e = q - p;
  float len = e.magnitude();
  // An edge with no length has no normal to divide out; the box's own two axes are enough to test
  // a point.
  if (len < 1e-12f) return 2;
  axes[2] = {-e.y / len, e.x / len};
  return 3;
}

bool segmentMeetsBox(const Box2& b, Vector2 p, Vector2 q) {
  Vector2 axes[3];
  int n = axesFor(b, p, q, axes);
  for (int i = 0; i < n; ++i) {
    Vector2 a = axes[i];
    float bc = dot2(b.center, a);
    // Half the width of the box's shadow on this axis: for a unit square seen along its diagonal,
    // 0.5 * 0.707 + 0.5 * 0.707 = 0.707.
    float br = b.half.x * std::fabs(dot2(b.u, a)) + b.half.y * std::fabs(dot2(b.v, a));
    float s0 = dot2(p, a), s1 = dot2(q, a);
    if (bc - br > std::fmax(s0, s1) + kSkin || bc + br < std::fmin(s0, s1) - kSkin) return false;
  }
  return true;
}

// Distance along dir at which the moving box first touches segment p-q, if it does.
bool sweepSegment(const Box2& b, Vector2 dir, Vector2 p, Vector2 q, float& t, Vector2& normal) {
  Vector2 axes[3];
  int n = axesFor(b, p, q, axes);
  // Each axis gives the interval of travel in which the two shadows overlap. The box touches the
  // segment only while all intervals overlap, so the latest entry and the earliest exit bound the
  // contact.
  float enter = -Mathf::infinity, exit = Mathf::infinity;
  Vector2 enterNormal;
  for (int i = 0; i < n; ++i) {
    Vector2 a = axes[i];
    float bc = dot2(b.center, a);
    float br = b.half.x * std::fabs(dot2(b.u, a)) + b.half.y * std::fabs(dot2(b.v, a));
    float s0 = dot2(p, a), s1 = dot2(q, a);
    float smin = std::fmin(s0, s1) - kSkin, smax = std::fmax(s0, s1) + kSkin;
    float speed = dot2(dir, a);
    // Motion across this axis never changes the gap along it: shadows that are apart stay apart,
    // and overlapping ones put no limit on the interval.
    if (std::fabs(speed) < 1e-12f) {
      if (bc - br > smax || bc + br < smin) return false;
      continue;
    }
    // Ignoring the skin, a box at 0 with half width 1 moving at speed 1 towards an edge at 5
    // enters at 5 - 1 = 4 and leaves at 5 + 1 = 6. A negative speed gives the two in reverse,
    // hence the swap.
    float ta = (smin - br - bc) / speed, tb = (smax + br - bc) / speed;
    if (ta > tb) std::swap(ta, tb);
    if (ta > enter) {
      enter = ta;
      // The normal points against the motion, back towards the box.
      enterNormal = speed > 0 ? -a : a;
    }
    exit = std::fmin(exit, tb);
    if (enter > exit) return false;
  }
  // The whole contact lies behind the start.
  if (exit < 0) return false;
  t = std::fmax(enter, 0.0f);
  normal = enterNormal;
  return true;
}

Vector2 closestOnSegment2(Vector2 x, Vector2 p, Vector2 q) {
  Vector2 e = q - p;
  float l2 = dot2(e, e);
  if (l2 <= 0) return p;
  float s = std::clamp(dot2(x - p, e) / l2, 0.0f, 1.0f);
  return p + e * s;
}

// Measured in the box's own frame, where an excess below zero means within that extent; points
// inside give 0.
float distanceToBox(const Box2& b, Vector2 x) {
  Vector2 r = x - b.center;
  float lu = std::fabs(dot2(r, b.u)) - b.half.x, lv = std::fabs(dot2(r, b.v)) - b.half.y;
  return Vector2{std::fmax(lu, 0.0f), std::fmax(lv, 0.0f)}.magnitude();
}

}  // namespace

// Distances come out in multiples of dir, so dir must be unit length for them to compare with
// maxDistance. The three outputs are written only for a Hit.
Sweep2 sweepBox(const Box2& box, Vector2 dir, float maxDistance,
                const std::vector<std::vector<Vector2>>& paths, float& distance, Vector2& point,
                Vector2& normal) {
  // A filled outline meets the box if an edge crosses it, one contains the other.
  if (insidePaths(paths, box.center)) return Sweep2::StartOverlap;
  for (const auto& path : paths) {
    std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
      // Finds an outline lying wholly inside the box, and is the only start test that a path of a
      // single point gets.
      if (insideBox(box, path[i])) return Sweep2::StartOverlap;
      if (n > 1 && segmentMeetsBox(box, path[i], path[(i + 1) % n])) return Sweep2::StartOverlap;
    }
  }
  // With no distance or no direction the call is purely an overlap test, already answered above.
  if (!(maxDistance > 0) || dir.sqrMagnitude() == 0) return Sweep2::Miss;
  float best = Mathf::infinity;
  Vector2 bestNormal, bp, bq;
  for (const auto& path : paths) {
    std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
      Vector2 p = path[i], q = path[(i + 1) % n];
      float t;
      Vector2 nrm;
      if (sweepSegment(box, dir, p, q, t, nrm) && t < best) {
        best = t;
        bestNormal = nrm;
        bp = p;
        bq = q;
      }
    }
  }
  if (!(best <= maxDistance)) return Sweep2::Miss;
  // Where it touches: the point of the edge nearest the box at that moment.
  Box2 at = box;
  at.center = box.center + dir * best;
  Vector2 corners[4] = {
      at.center + at.u * at.half.x + at.v * at.half.y, at.center - at.u * at.half.x + at.v * at.half.y,
      at.center - at.u * at.half.x - at.v * at.half.y, at.center + at.u * at.half.x - at.v * at.half.y};
  // When a box and an edge just touch, the contact includes an end of the edge or a corner of the
  // box, so trying both ends and the four corners is enough. On equal gaps the earlier candidate
  // stays.
  Vector2 touch = bp;
  float bestGap = distanceToBox(at, bp);
  if (float g = distanceToBox(at, bq); g < bestGap) {
    bestGap = g;
    touch = bq;
  }
  for (Vector2 c : corners) {
    Vector2 on = closestOnSegment2(c, bp, bq);
    if (float g = (on - c).magnitude(); g < bestGap) {
      bestGap = g;
      touch = on;
    }
  }
  distance = best;
  point = touch;
  normal = bestNormal;
  return Sweep2::Hit;
}

}  // namespace geom2d

std::vector<RaycastHit2D> Physics2D::boxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                                float distance, int layerMask) {
  PhysicsWorld* w = Physics::world();
  return w ? w->boxCastAll2D(origin, size, angle, direction, distance, layerMask)
           : std::vector<RaycastHit2D>{};
}

RaycastHit2D Physics2D::boxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance,
                                int layerMask) {
  auto all = boxCastAll(origin, size, angle, direction, distance, layerMask);
  // Relies on the list's order, with start overlaps first and the rest by distance.
  return all.empty() ? RaycastHit2D{} : all.front();
}

std::vector<Collider2D*> Physics2D::overlapBoxAll(Vector2 point, Vector2 size, float angle, int layerMask) {
  PhysicsWorld* w = Physics::world();
  return w ? w->overlapBoxAll2D(point, size, angle, layerMask) : std::vector<Collider2D*>{};
}

}  // namespace platform
