#pragma once
// Button: raises its click callbacks when a press that began on it is released over it. While
// pressed (and the pointer is over it) its target graphic is tinted with pressedColor. A press
// that begins on a button is the UI's: the game's pointer reading (the joystick, the tap to
// start, presses on colliders) does not see it until it is released. A hidden or disabled
// button, or one not interactable, takes no presses.
//
//   auto* b = go->addComponent<Button>();         // on an object with an UIImage
//   auto sub = b->onClick.subscribe([this] { onPlayButtonClick(); });
#include "platform/core/callbacks.h"
#include "platform/core/color.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {

class Graphic;

class Button final : public Behaviour {
 public:
  Button() = default;

  CallbackList<> onClick;
  // Raised for every click of any button, after its own callbacks (the click sound).
  static inline CallbackList<Button&> anyClicked;
  bool interactable = true;
  // The graphic tinted by presses (the first graphic on the object when empty).
  Ref<Graphic> targetGraphic;
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};

  bool isPressed() const { return pressed_; }
  // Takes presses: live and interactable.
  bool takesPresses() const { return interactable && isLive(); }
  // Raises the callbacks as a release over the button would (tools, scripted play).
  void click();

  void onDisable() override;

 private:
  friend class UiSystem;
  void setPressed(bool p);
  Graphic* graphic() const;
  bool pressed_ = false;
};

}  // namespace platform
