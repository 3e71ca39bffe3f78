#pragma once
// Flat physics calls over the world of Scene::current(), for behaviours. Without a current
// scene they find nothing. Masks default as on the platform: casts see every layer but
// "Ignore Raycast", overlaps see all; triggers are hit unless the world or the call says no.
#include <vector>

#include "platform/physics/world.h"

namespace platform {

class Physics {
 public:
  static constexpr float infinity = PhysicsWorld::infinity;
  static constexpr int defaultRaycastLayers = LayerMask::defaultRaycastLayers;
  static constexpr int allLayers = LayerMask::allLayers;
  static constexpr int ignoreRaycastLayer = LayerMask::ignoreRaycastLayer;
  using Triggers = QueryTriggerInteraction;

  // The nearest hit along the ray. Colliders that contain the origin, and mesh triangles seen
  // from behind, are not hit. Note the order: maxDistance comes before the mask.
  static bool raycast(Vector3 origin, Vector3 direction, float maxDistance = infinity,
                      int layerMask = defaultRaycastLayers, Triggers triggers = Triggers::UseGlobal);
  static bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = infinity,
                      int layerMask = defaultRaycastLayers, Triggers triggers = Triggers::UseGlobal);
  static bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = infinity,
                      int layerMask = defaultRaycastLayers, Triggers triggers = Triggers::UseGlobal);
  static std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance = infinity,
                                            int layerMask = defaultRaycastLayers,
                                            Triggers triggers = Triggers::UseGlobal);
  static std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = infinity,
                                            int layerMask = defaultRaycastLayers,
                                            Triggers triggers = Triggers::UseGlobal);

  // Sphere sweeps: see PhysicsWorld::sphereCast / sphereCastAll.
  static bool sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance = infinity, int layerMask = defaultRaycastLayers,
                         Triggers triggers = Triggers::UseGlobal);
  static std::vector<RaycastHit> sphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance = infinity,
                                               int layerMask = defaultRaycastLayers,
                                               Triggers triggers = Triggers::UseGlobal);
  static std::vector<RaycastHit> sphereCastAll(const Ray& ray, float radius, float maxDistance = infinity,
                                               int layerMask = defaultRaycastLayers,
                                               Triggers triggers = Triggers::UseGlobal);

  static std::vector<Collider*> overlapSphere(Vector3 position, float radius, int layerMask = allLayers,
                                              Triggers triggers = Triggers::UseGlobal);
  static bool checkSphere(Vector3 position, float radius, int layerMask = allLayers,
                          Triggers triggers = Triggers::UseGlobal);

  static void syncTransforms();
  static Vector3 gravity();
  static void setGravity(Vector3 g);
  static bool queriesHitTriggers();
  static void setQueriesHitTriggers(bool hit);
  static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool getIgnoreLayerCollision(int layerA, int layerB);

  // The current scene's world (made on first use), or null without a scene.
  static PhysicsWorld* world();
};

}  // namespace platform
