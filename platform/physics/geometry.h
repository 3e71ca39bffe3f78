#pragma once
// Internal to platform/physics: world-space shapes and the exact tests behind queries and
// contacts. Colliders turn their local description into a Shape once per pose or mesh change;
// everything here is pure math on those shapes.
#include <cstdint>
#include <vector>

#include "platform/core/vector.h"

namespace platform::geom {

// Touching counts as overlapping. Float noise at the game's coordinates (up to a few hundred
// units) stays below this, so a sphere resting exactly on a surface is found.
inline constexpr float kSkin = 1e-5f;

struct Box {
  Vector3 center;
  Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // unit length
  Vector3 half;                                         // half extents along the axes
  Vector3 toLocal(Vector3 p) const;
  Vector3 toLocalDir(Vector3 d) const;
  Vector3 toWorld(Vector3 local) const;
};

struct Shape {
  enum class Kind : std::uint8_t { None, Sphere, Capsule, Box, Mesh };
  Kind kind = Kind::None;
  Vector3 p0, p1;  // sphere: centre p0; capsule: segment p0-p1
  float radius = 0;
  Box box;
  // Mesh: the corners of every kept triangle in world space, three apiece, front faces
  // clockwise; stored flat so that a test walks one block of memory.
  std::vector<Vector3> corners;
  std::vector<int> tris;       // mesh: the mesh's vertex indices of those corners (texture lookups)
  std::vector<int> triOrigin;  // mesh: the mesh's triangle number of each kept one, when some were dropped
  Vector3 mn, mx;              // world bounds
  bool valid = false;          // something to hit, with finite bounds
};

// Fills mn/mx and valid from the shape's geometry.
void finishBounds(Shape& s);

Vector3 closestOnSegment(Vector3 p, Vector3 a, Vector3 b);
Vector3 closestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);
Vector3 closestOnBox(Vector3 p, const Box& b);
float segmentSegmentDist2(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2);
float segmentTriangleDist2(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c);
float segmentBoxDist2(Vector3 p, Vector3 q, const Box& b);
bool triangleBoxOverlap(Vector3 a, Vector3 b, Vector3 c, const Box& box);
bool boxBoxOverlap(const Box& a, const Box& b);
// Barycentric weights of p (assumed in the triangle's plane) for b and c; a gets 1 - u - v.
void barycentric(Vector3 p, Vector3 a, Vector3 b, Vector3 c, float& u, float& v);

// Rays: d is unit length and t a distance along it. A ray that starts inside a solid shape
// finds nothing, as the platform's ray casts do.
bool raySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t);
bool rayCapsule(Vector3 o, Vector3 d, Vector3 a, Vector3 b, float r, float& t);
bool rayBox(Vector3 o, Vector3 d, const Box& box, float& t, Vector3& normal);
// frontOnly skips triangles seen from behind (front faces are clockwise).
bool rayTriangle(Vector3 o, Vector3 d, Vector3 a, Vector3 b, Vector3 c, bool frontOnly, float& t, float& u,
                 float& v);

// Swept spheres that start clear of the shape: distance to first touch.
bool sweepSphereBox(Vector3 o, float r, Vector3 d, const Box& box, float& t);
bool sweepSphereTriangle(Vector3 o, float r, Vector3 d, Vector3 a, Vector3 b, Vector3 c, float& t);

// Shape-level tests used by the world.
struct RayResult {
  float distance = 0;
  Vector3 point, normal;
  int triangle = -1;   // mesh shapes: index of the triangle (first index / 3)
  float u = 0, v = 0;  // barycentric weights of the triangle's second and third corners
};
bool overlapSphere(const Shape& s, Vector3 c, float r);
bool overlap(const Shape& a, const Shape& b);
bool raycast(const Shape& s, Vector3 o, Vector3 d, float maxDistance, RayResult& out);
enum class Sweep { Miss, StartOverlap, Hit };
Sweep sweepSphere(const Shape& s, Vector3 o, float r, Vector3 d, float maxDistance, RayResult& out);

// Does the ray (o, unit d) meet the box [mn, mx] within [0, maxDistance]?
bool rayMeetsBounds(Vector3 o, Vector3 d, float maxDistance, Vector3 mn, Vector3 mx);

}  // namespace platform::geom
