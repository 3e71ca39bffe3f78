/*
 * Gives callers static physics functions that need no world in hand. Each one finds the current
 * scene's world and passes its arguments on; the Ray forms unpack the ray and go through the
 * vector forms. With no current scene, queries report nothing, setters do nothing and getters
 * answer with fixed defaults, so callers need no check of their own.
 */
#include "platform/physics/queries.h"

#include "platform/scene/scene.h"

namespace platform {

// Looked up anew on each call, so after a change of scene the next call already reaches the new
// scene's world. Null means there is no current scene.
PhysicsWorld* Physics::world() {
  Scene* s = Scene::current();
  return s ? &s->system<PhysicsWorld>() : nullptr;
}

bool Physics::raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      Triggers triggers) {
  // The hit is filled and thrown away; this form costs as much as the one that returns it.
  RaycastHit hit;
  return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      Triggers triggers) {
  PhysicsWorld* w = world();
  // Without a world the call returns false and leaves hit as the caller had it, so read it only
  // after a true result.
  return w && w->raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, Triggers triggers) {
  return raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, Triggers triggers) {
  PhysicsWorld* w = world();
  return w ? w->raycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::raycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            Triggers triggers) {
  return raycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, Triggers triggers) {
  PhysicsWorld* w = world();
  return w && w->sphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::sphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance, int layerMask, Triggers triggers) {
  PhysicsWorld* w = world();
  return w ? w->sphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers)
           : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::sphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                               Triggers triggers) {
  return sphereCastAll(ray.origin, radius, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::overlapSphere(Vector3 position, float radius, int layerMask,
                                              Triggers triggers) {
  PhysicsWorld* w = world();
  // An empty list can mean either that nothing was touched or that there is no scene.
  return w ? w->overlapSphere(position, radius, layerMask, triggers) : std::vector<Collider*>{};
}

bool Physics::checkSphere(Vector3 position, float radius, int layerMask, Triggers triggers) {
  PhysicsWorld* w = world();
  return w && w->checkSphere(position, radius, layerMask, triggers);
}

void Physics::syncTransforms() {
  if (PhysicsWorld* w = world()) w->syncTransforms();
}

Vector3 Physics::gravity() {
  PhysicsWorld* w = world();
  // The fallback is a constant: gravity set while there is no scene is not remembered, and this
  // still answers (0, -9.81, 0).
  return w ? w->gravity() : Vector3{0, -9.81f, 0};
}

void Physics::setGravity(Vector3 g) {
  if (PhysicsWorld* w = world()) w->setGravity(g);
}

bool Physics::queriesHitTriggers() {
  PhysicsWorld* w = world();
  // True matches the default of the world's own setting.
  return w ? w->queriesHitTriggers() : true;
}

void Physics::setQueriesHitTriggers(bool hit) {
  if (PhysicsWorld* w = world()) w->setQueriesHitTriggers(hit);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
  // The setting lives in the world, so a call made before a scene is current is lost and must be
  // repeated once there is one.
  if (PhysicsWorld* w = world()) w->ignoreLayerCollision(a, b, ignore);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = world();
  // Without a world no pair of layers counts as ignored.
  return w && w->getIgnoreLayerCollision(a, b);
}

}  // namespace platform
