#pragma once
// FieldFence: keeps the user's animal on the ground around its field. The animal's body is
// kinematic and walks forward for as long as a finger is down, and nothing in the world pushes
// back, so without a fence a player who steers past the edge walks off into the empty view with
// the camera behind it. Rivals keep to their navigation mesh and followers follow their leader,
// so only the user's animal carries one.
//
//   auto* fence = playerObject->addComponent<FieldFence>();
//   fence->min = {-1, -1};  fence->max = {width + 1, depth + 1};   // world x and z
#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"

namespace grazers {

class FieldFence : public platform::Behaviour {
 public:
  // The rectangle the animal's position stays in, in world x (x) and world z (y).
  platform::Vector2 min, max;

  // Before each physics step: a step moves the animal by at most its speed, so it never stands
  // more than one step beyond the fence.
  void fixedUpdate() override;
};

}  // namespace grazers
