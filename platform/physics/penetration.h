#pragma once
// Internal to platform/physics: how deep two solid shapes (sphere, capsule, box) sink into
// each other, and along which direction they part. The solid-contact pass of the world step
// pushes bodies apart by what this reports.
#include <cmath>

#include "platform/core/vector.h"
#include "platform/physics/geometry.h"

namespace platform::geom {

struct Penetration {
  Vector3 normal;  // unit; moving b along it (or a against it) by depth parts them
  float depth = 0;
};

// Whether a shape takes part in solid contacts: meshes have no inside and never push.
inline bool isSolidKind(const Shape& s) {
  return s.valid &&
         (s.kind == Shape::Kind::Sphere || s.kind == Shape::Kind::Capsule || s.kind == Shape::Kind::Box);
}

// What the solid pass reads of a shape, small enough to copy for every round of a step.
struct Solid {
  Shape::Kind kind = Shape::Kind::None;
  Vector3 p0, p1;  // sphere: both the centre; capsule: the segment
  float radius = 0;
  Box box;
};
inline Solid solidOf(const Shape& s) {
  return {s.kind, s.p0, s.kind == Shape::Kind::Capsule ? s.p1 : s.p0, s.radius, s.box};
}

// a and b shifted by da and db. True when they overlap by more than the skin. Shapes whose
// centres coincide part along `tie` (any unit vector the caller picks, so that a stack of equal
// shapes spreads instead of moving as one).
bool penetration(const Solid& a, Vector3 da, const Solid& b, Vector3 db, Vector3 tie, Penetration& out);

// Two spheres, the pair a crowd is made of, without the general case's segments.
inline bool spherePenetration(const Solid& a, Vector3 da, const Solid& b, Vector3 db, Vector3 tie,
                              Penetration& out) {
  const Vector3 d = (b.p0 + db) - (a.p0 + da);
  const float reach = a.radius + b.radius, dist2 = d.sqrMagnitude();
  if (dist2 >= (reach - kSkin) * (reach - kSkin) || reach <= kSkin) return false;
  const float dist = std::sqrt(dist2);
  out.normal = dist > 1e-6f ? d / dist : tie;
  out.depth = reach - dist;
  return true;
}

}  // namespace platform::geom
