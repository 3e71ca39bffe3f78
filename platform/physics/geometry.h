#pragma once
// Internal to platform/physics: world-space shapes and the exact tests behind queries and
// contacts. Colliders turn their local description into a Shape once per pose or mesh change;
// everything here is pure math on those shapes.
#include <cstdint>
#include <vector>

#include "platform/core/vector.h"
#include "platform/physics/cornerPool.h"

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
  // clockwise. A collider writes them here; the world then moves them into its pool (pool and
  // poolSlot say where), so that neighbouring colliders' triangles share a block of memory.
  std::vector<Vector3> corners;
  const CornerPool* pool = nullptr;
  std::uint32_t poolSlot = 0;
  std::vector<int> tris;       // mesh: the mesh's vertex indices of those corners (texture lookups)
  std::vector<int> triOrigin;  // mesh: the mesh's triangle number of each kept one, when some were dropped
  Vector3 mn, mx;              // world bounds
  bool valid = false;          // something to hit, with finite bounds
  // Mesh: the triangles lie flat and cover their bounds' rectangle exactly once, so the
  // rectangle stands in for them in sphere overlaps (most tiles of a tiled floor are whole squares).
  bool coversBounds = false;

  const Vector3* cornerData() const;
  std::size_t cornerCount() const;
};

inline const Vector3* Shape::cornerData() const { return pool ? pool->data(poolSlot) : corners.data(); }
inline std::size_t Shape::cornerCount() const { return pool ? pool->count(poolSlot) : corners.size(); }

// Fills mn/mx, valid and coversBounds from the shape's geometry.
void finishBounds(Shape& s);
// Whether flat triangles (three corners each) cover the rectangle of their bounds exactly once:
// all turn the same way, the edges they share cancel, and what is left runs once around the
// rectangle. Anything else (a bite, a hole, an overlap, a tilt, a crack) answers false.
bool trianglesCoverBounds(const Vector3* corners, std::size_t count, Vector3 mn, Vector3 mx);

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
// The mesh case of overlapSphere on bare data: corners (three per triangle) and exact bounds.
// It is the two steps below: the bounds alone settle most tiles, the triangles the rest.
bool overlapSphereMesh(const Vector3* corners, std::size_t count, Vector3 mn, Vector3 mx, bool coversBounds,
                       Vector3 c, float r);
enum class Reach { Apart, Holds, Near };  // the sphere misses the bounds, holds them whole, or neither
// Inline: a query runs these for every candidate that passes its bounds.
inline Reach sphereReachesBounds(Vector3 mn, Vector3 mx, Vector3 c, float r) {
  float rr = r + kSkin;
  if (!(c.x - rr <= mx.x && mn.x <= c.x + rr && c.y - rr <= mx.y && mn.y <= c.y + rr && c.z - rr <= mx.z &&
        mn.z <= c.z + rr))
    return Reach::Apart;
  // A sphere that holds the mesh's whole box holds every triangle.
  auto farther = [](float a, float b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    return a > b ? a : b;
  };
  Vector3 far{farther(c.x - mn.x, c.x - mx.x), farther(c.y - mn.y, c.y - mx.y),
              farther(c.z - mn.z, c.z - mx.z)};
  return far.sqrMagnitude() <= rr * rr ? Reach::Holds : Reach::Near;
}
bool sphereMeetsTriangles(const Vector3* corners, std::size_t count, Vector3 c, float r);
// For a mesh that covers its bounds: the box [mn, mx] is its flat rectangle.
inline bool sphereMeetsBox(Vector3 mn, Vector3 mx, Vector3 c, float r) {
  float rr = r + kSkin;
  auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  Vector3 q{clamp(c.x, mn.x, mx.x), clamp(c.y, mn.y, mx.y), clamp(c.z, mn.z, mx.z)};
  return (c - q).sqrMagnitude() <= rr * rr;
}
bool overlap(const Shape& a, const Shape& b);
bool raycast(const Shape& s, Vector3 o, Vector3 d, float maxDistance, RayResult& out);
enum class Sweep { Miss, StartOverlap, Hit };
Sweep sweepSphere(const Shape& s, Vector3 o, float r, Vector3 d, float maxDistance, RayResult& out);

// Does the ray (o, unit d) meet the box [mn, mx] within [0, maxDistance]?
bool rayMeetsBounds(Vector3 o, Vector3 d, float maxDistance, Vector3 mn, Vector3 mx);

}  // namespace platform::geom
