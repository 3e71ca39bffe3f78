#include "game/scenes/fieldFence.h"

#include <algorithm>

#include "platform/scene/gameObject.h"
#include "platform/scene/transform.h"

namespace grazers {

void FieldFence::fixedUpdate() {
  platform::Transform* t = transform();
  platform::Vector3 p = t->position();
  const float x = std::clamp(p.x, min.x, max.x), z = std::clamp(p.z, min.y, max.y);
  // Untouched inside, so a still animal does not report a move.
  if (x != p.x || z != p.z) t->setPosition({x, p.y, z});
}

}  // namespace grazers
