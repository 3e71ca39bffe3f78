#pragma once
// Small pieces of crowd life: the diamond that flies to the coin counter once collected, and the
// death effect that removes itself.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Transform;
}

class DiamondScript : public platform::Behaviour {
 public:
  // The coin counter element it flies to; without one a collected diamond stays where it is.
  platform::Ref<platform::Transform> diamondTarget;
  bool isMovePoop = false;

  void update() override;
};

class DestroyDeathEffect : public platform::Behaviour {
 public:
  static constexpr float lifetime = 5;
  void start() override;
};
