#pragma once
// What queries return. Pointers in a hit are valid for the length of the call that got them;
// keep a Ref<Collider> to hold on to a collider longer.
#include <limits>

#include "platform/core/vector.h"

namespace platform {

class Collider;
class Rigidbody;
class Transform;

struct Ray {
  Vector3 origin;
  Vector3 direction;  // normalised by the constructor
  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
  Collider* collider = nullptr;
  // The transform of the body that carries the collider, or the collider's own when it has none.
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  // Mesh colliders only (-1 / zero otherwise): the triangle hit, the barycentric weights of its
  // corners at the hit point, and the texture coordinates blended there. lightmapCoord is the
  // second set when the mesh has one, else the first: this engine does no lightmap packing, so
  // its scale and offset are the identity.
  int triangleIndex = -1;
  Vector3 barycentricCoordinate;
  Vector2 textureCoord;
  Vector2 textureCoord2;
  Vector2 lightmapCoord;
};

}  // namespace platform
