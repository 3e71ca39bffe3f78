#include "platform/physics/penetration.h"

#include <algorithm>
#include <cmath>

namespace platform::geom {

namespace {

// A sphere or capsule is a segment with a radius; a sphere's segment has no length.
struct Rounded {
  Vector3 p, q;
  float r;
};

Rounded rounded(const Solid& s, Vector3 d) { return {s.p0 + d, s.p1 + d, s.radius}; }

// The closest points of segments p1-q1 and p2-q2.
void closestSegmentPoints(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2) {
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = Vector3::dot(d1, d1), e = Vector3::dot(d2, d2), f = Vector3::dot(d2, r);
  constexpr float tiny = 1e-12f;
  float s = 0, t = 0;
  if (a <= tiny && e <= tiny) {
  } else if (a <= tiny) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = Vector3::dot(d1, r);
    if (e <= tiny) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = Vector3::dot(d1, d2);
      float denom = a * e - b * b;
      s = denom > 1e-7f * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.5f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

bool roundedRounded(const Rounded& a, const Rounded& b, Vector3 tie, Penetration& out) {
  Vector3 ca, cb;
  closestSegmentPoints(a.p, a.q, b.p, b.q, ca, cb);
  Vector3 d = cb - ca;
  float dist2 = d.sqrMagnitude(), reach = a.r + b.r;
  if (dist2 >= (reach - kSkin) * (reach - kSkin) || reach <= kSkin) return false;
  float dist = std::sqrt(dist2);
  out.normal = dist > 1e-6f ? d / dist : tie;
  out.depth = reach - dist;
  return true;
}

// Box to rounded shape: the normal points from the box towards the shape.
bool boxRounded(const Box& box, const Rounded& s, Vector3 tie, Penetration& out) {
  // Alternating projections between two convex sets close in on a pair of nearest points;
  // for the segments and boxes of a game a handful of rounds is plenty.
  Vector3 q = closestOnSegment(box.center, s.p, s.q);
  Vector3 onBox = closestOnBox(q, box);
  for (int i = 0; i < 6 && !(s.p == s.q); ++i) {
    Vector3 next = closestOnSegment(onBox, s.p, s.q);
    onBox = closestOnBox(next, box);
    if ((next - q).sqrMagnitude() < 1e-12f) break;
    q = next;
  }
  Vector3 d = q - onBox;
  float dist2 = d.sqrMagnitude();
  if (dist2 > 1e-12f) {
    if (dist2 >= (s.r - kSkin) * (s.r - kSkin)) return false;
    float dist = std::sqrt(dist2);
    out.normal = d / dist;
    out.depth = s.r - dist;
    return true;
  }
  // The segment reaches inside: out through the nearest face.
  Vector3 l = box.toLocal(q);
  int axis = 0;
  float least = box.half[0] - std::fabs(l[0]);
  for (int i = 1; i < 3; ++i)
    if (float room = box.half[i] - std::fabs(l[i]); room < least) {
      least = room;
      axis = i;
    }
  float side =
      l[axis] > 0 ? 1.0f : (l[axis] < 0 ? -1.0f : (Vector3::dot(tie, box.axis[axis]) < 0 ? -1.0f : 1.0f));
  out.normal = box.axis[axis] * side;
  out.depth = least + s.r;
  return true;
}

bool boxBox(const Box& A, const Box& B, Vector3 tie, Penetration& out) {
  // The separating-axis test, keeping the axis of least overlap.
  Vector3 t = B.center - A.center;
  auto radius = [](const Box& b, Vector3 axis) {
    return b.half.x * std::fabs(Vector3::dot(b.axis[0], axis)) +
           b.half.y * std::fabs(Vector3::dot(b.axis[1], axis)) +
           b.half.z * std::fabs(Vector3::dot(b.axis[2], axis));
  };
  float best = 0;
  Vector3 bestAxis;
  bool found = false;
  auto tryAxis = [&](Vector3 axis) {
    float len2 = axis.sqrMagnitude();
    if (len2 < 1e-10f) return true;  // parallel edges: the face axes decide
    axis = axis / std::sqrt(len2);
    float overlap = radius(A, axis) + radius(B, axis) - std::fabs(Vector3::dot(t, axis));
    if (overlap <= kSkin) return false;
    if (!found || overlap < best) {
      best = overlap;
      bestAxis = axis;
      found = true;
    }
    return true;
  };
  for (int i = 0; i < 3; ++i)
    if (!tryAxis(A.axis[i]) || !tryAxis(B.axis[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!tryAxis(Vector3::cross(A.axis[i], B.axis[j]))) return false;
  if (!found) return false;
  float along = Vector3::dot(t, bestAxis);
  if (along < 0 || (along == 0 && Vector3::dot(tie, bestAxis) < 0)) bestAxis = -bestAxis;
  out.normal = bestAxis;
  out.depth = best;
  return true;
}

Box shifted(const Box& b, Vector3 d) {
  Box s = b;
  s.center = s.center + d;
  return s;
}

}  // namespace

bool penetration(const Solid& a, Vector3 da, const Solid& b, Vector3 db, Vector3 tie, Penetration& out) {
  if (a.kind == Shape::Kind::None || b.kind == Shape::Kind::None) return false;
  using K = Shape::Kind;
  const bool aBox = a.kind == K::Box, bBox = b.kind == K::Box;
  if (aBox && bBox) return boxBox(shifted(a.box, da), shifted(b.box, db), tie, out);
  if (!aBox && !bBox) return roundedRounded(rounded(a, da), rounded(b, db), tie, out);
  if (aBox) return boxRounded(shifted(a.box, da), rounded(b, db), tie, out);
  if (!boxRounded(shifted(b.box, db), rounded(a, da), -tie, out)) return false;
  out.normal = -out.normal;  // from a to b
  return true;
}

}  // namespace platform::geom
