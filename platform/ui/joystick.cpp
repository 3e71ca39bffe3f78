/*
 * Draws the input system's floating joystick. Enabling the component turns the joystick on,
 * disabling it turns it off, and lateUpdate() copies its state onto the base and handle or hides
 * both.
 */
#include "platform/ui/joystick.h"

#include "platform/input/input.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rectTransform.h"

namespace platform {

void OnScreenJoystick::onEnable() {
  if (InputSystem* in = Input::system()) in->joystickEnabled = true;
  show(false);
}

void OnScreenJoystick::onDisable() {
  if (InputSystem* in = Input::system()) in->joystickEnabled = false;
}

void OnScreenJoystick::show(bool visible) {
  if (base && base->gameObject()->activeSelf() != visible) base->gameObject()->setActive(visible);
  if (handle && handle->gameObject()->activeSelf() != visible) handle->gameObject()->setActive(visible);
}

void OnScreenJoystick::lateUpdate() {
  InputSystem* in = Input::system();
  Canvas* canvas = gameObject()->getComponentInParent<Canvas>();
  if (!in || !canvas || !in->joystick().active) {
    show(false);
    return;
  }
  const JoystickState& j = in->joystick();
  show(true);
  auto placeAt = [&](RectTransform* rt, Vector2 screen) {
    Vector3 world;
    Transform* parent = rt->transform()->parent();
    if (!parent || !canvas->screenToWorldPoint(screen, world)) return;
    Vector3 local = parent->inverseTransformPoint(world);
    Vector3 lp = rt->transform()->localPosition();
    rt->transform()->setLocalPosition({local.x, local.y, lp.z});
  };
  if (base) {
    // Turns the reach from screen units into canvas units: radius 100, scaleFactor 2 and baseScale
    // 2 give 200 / 2 * 2 * 0.5 = 100.
    float d = 2 * j.radius / canvas->scaleFactor() * baseScale * 0.5f;
    if (!(base->size() == Vector2{d, d})) base->setSize({d, d});
    placeAt(base.get(), j.center);
  }
  // The base goes first, so a handle parented to it is converted against the base's new position.
  if (handle) placeAt(handle.get(), j.handle);
}

}  // namespace platform
