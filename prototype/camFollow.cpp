/*
 * start records the offset once; fixedUpdate then closes speed times the smoothed frame time of
 * the gap, 5 * 0.02 = 0.1 of it.
 */
#include "prototype/camFollow.h"

#include "platform/core/time.h"
#include "platform/scene/gameObject.h"

using namespace platform;

namespace crowdPainting {

void camFollow::start() {
  if (target) offset = transform()->position() - target->position();
}

void camFollow::fixedUpdate() {
  if (!target) return;
  Transform* t = transform();
  t->setPosition(Vector3::lerp(t->position(), target->position() + offset, speed * Time::smoothDeltaTime()));
}

}  // namespace crowdPainting
