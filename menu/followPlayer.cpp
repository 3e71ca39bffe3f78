/*
 * Eases position and rotation toward the target independently: over 0.02 s the rotation closes 2 *
 * 0.02, or 4%, of its gap.
 */
#include "menu/followPlayer.h"

#include "platform/core/time.h"
#include "platform/scene/gameObject.h"

using namespace platform;

void followPlayer::fixedUpdate() {
  if (!target) return;
  Transform* t = transform();
  float dt = Time::deltaTime();
  t->setPosition(Vector3::lerp(t->position(), target->position(), speed * dt));
  t->setRotation(Quaternion::slerp(t->rotation(), target->rotation(), 2 * dt));
}
