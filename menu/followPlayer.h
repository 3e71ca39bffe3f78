#pragma once
// A smooth follower: glides its object onto the target's position and turns it toward the
// target's rotation, every physics step.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

class followPlayer : public platform::Behaviour {
 public:
  // Follow rate per second of the position; the rotation turns at a fixed rate of 2.
  float speed = 0;
  platform::Ref<platform::Transform> target;

  void fixedUpdate() override;
};
