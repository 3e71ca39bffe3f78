#pragma once
// crowdPainting::camFollow: the camera keeps the offset to its target that it had on its first
// frame, catching up a little every physics step.
#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace crowdPainting {

class camFollow : public platform::Behaviour {
 public:
  float speed = 5;
  platform::Ref<platform::Transform> target;

  void start() override;
  void fixedUpdate() override;

  platform::Vector3 offset;
};

}  // namespace crowdPainting
