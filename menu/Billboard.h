#pragma once
// Keeps its object facing the way the camera looks, so a label or bar above an animal reads
// from the camera whatever the animal does. Turns after the frame's updates, when the camera
// and the animal have moved.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

class Billboard : public platform::Behaviour {
 public:
  // The camera whose viewing direction the object takes; the main camera when left empty.
  platform::Ref<platform::Transform> cam;

  void start() override;
  void lateUpdate() override;
};
