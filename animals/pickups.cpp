/*
 * Flies a collected diamond to its target and destroys it there, and gives a death effect a fixed
 * lifetime.
 */
#include "animals/pickups.h"

#include "platform/core/time.h"
#include "platform/scene/scene.h"

using namespace platform;

void DiamondScript::update() {
  Transform* target = diamondTarget.get();
  if (!isMovePoop || !target) return;
  Vector3 to = target->position();
  // Covers at most 100 units per second without overshooting, so the distance test below is sure
  // to be met.
  Vector3 p = Vector3::moveTowards(transform()->position(), to, Time::deltaTime() * 100);
  transform()->setPosition(p);
  if (Vector3::distance(p, to) < 0.1f) scene()->destroy(gameObject());
}

void DestroyDeathEffect::start() { scene()->destroy(gameObject(), lifetime); }
