/*
 * Eases the rig toward the target plus offset, closing a tenth of the gap per step at speed 5 and
 * 0.02 s.
 */
#include "menu/camFollow.h"

#include "platform/core/time.h"
#include "platform/scene/gameObject.h"

using namespace platform;

void camFollow::fixedUpdate() {
  if (!target) return;
  Transform* rig = transform();
  if (offset == Vector3::zero()) offset = rig->position() - target->position();
  rig->setPosition(Vector3::lerp(rig->position(), target->position() + offset, speed * Time::deltaTime()));
}
