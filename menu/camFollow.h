#pragma once
// The camera rig: the parent of the main camera, gliding after the user's animal at the distance
// it had from it when it first had a target. The match controller sets `target` when it loads a
// level.
#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

class camFollow : public platform::Behaviour {
 public:
  // Follow rate per second.
  float speed = 0;
  platform::Ref<platform::Transform> target;
  // Rig position minus target position, measured on the first physics step with a target. A
  // rig placed on its target measures zero and measures again on the next step.
  platform::Vector3 offset;

  void fixedUpdate() override;
};
