/*
 * The trail finds its cutter and follower once in start(), and update() then does nothing until
 * that cutter reports levelGenerated.
 */
#include "field/DisableFlowers.h"

#include "field/cutter.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"

using namespace platform;

void DisableFlowers::start() {
  Transform* path = transform()->parent();
  Transform* field = path ? path->parent() : nullptr;
  ctr = field ? field->gameObject()->getComponent<cutter>() : nullptr;
  spline = getComponent<SplineFollower>();
  // The callback captures this, so the subscription is held in endReached_ and given up in
  // onDestroy().
  if (spline) endReached_ = spline->endReached.subscribe([this] { EndReached(); });
}

void DisableFlowers::update() {
  // A broken arrangement (no cutter two levels up, no follower here) leaves the trail idle.
  if (!ctr || !ctr->levelGenerated) return;
  // Checked each frame, so a follower stopped elsewhere is set going again.
  if (spline && !spline->follow) spline->follow = true;
  ctr->cutHoleAt(transform(), transform()->position(), holeRadius);
}

void DisableFlowers::onTriggerEnter(Collider& other) {
  if (other.compareTag("flowers") || other.compareTag("diamond")) other.gameObject()->setActive(false);
}

void DisableFlowers::onDestroy() { endReached_.reset(); }

void DisableFlowers::EndReached() {
  Transform* path = transform()->parent();
  // With no parent, only the trail itself goes.
  scene()->destroy(path ? path->gameObject() : gameObject());
}
