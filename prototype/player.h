#pragma once
// crowdPainting::player: the joystick character on a physics body. It turns toward the joystick
// direction every frame, and while the pointer is held its body's velocity blends toward its
// facing at top speed times the joystick's push; released, the body stops at once.
#include "platform/core/vector.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace crowdPainting {

class player : public platform::Behaviour {
 public:
  float speed = 5;
  float rotationSpeed = 10;

  void start() override;
  void update() override;
  void fixedUpdate() override;

  platform::Ref<platform::Rigidbody> rb;
  bool touching = false;
  platform::Vector3 direction;
};

}  // namespace crowdPainting
