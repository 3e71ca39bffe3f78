#pragma once
// The on-screen joystick: a base that appears where the finger goes down and a handle that
// follows it within the base's radius, both hidden while nothing is pressed. It shows the
// floating joystick of the input system (InputSystem::joystick()); its liveness turns the
// joystick's axes on and off, so showing and hiding its canvas object is all the game does.
//
//   GameObject* stick = createUiObject("Joystick", canvas->transform(), true);
//   auto* j = stick->addComponent<OnScreenJoystick>();
//   j->base = baseImage->rectTransform();  j->handle = handleImage->rectTransform();
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {

class RectTransform;

class OnScreenJoystick final : public Behaviour {
 public:
  OnScreenJoystick() = default;

  Ref<RectTransform> base;    // sized to the joystick's diameter
  Ref<RectTransform> handle;  // keeps its own size
  // The base's diameter as a multiple of the joystick's reach.
  float baseScale = 2;

  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override;

 private:
  void show(bool visible);
};

}  // namespace platform
