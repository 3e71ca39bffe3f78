/*
 * Each static query looks up the current scene's InputSystem afresh and forwards to it, so a
 * change of scene takes effect at the next call. Without a scene the answers are false, zero or
 * the origin.
 */
#include "platform/input/input.h"

#include "platform/scene/scene.h"

namespace platform {

// Null exactly when there is no current scene, so each caller tests the pointer first.
InputSystem* Input::system() {
  Scene* s = Scene::current();
  return s ? &s->system<InputSystem>() : nullptr;
}

bool Input::getMouseButton(int button) {
  InputSystem* in = system();
  return in && in->getMouseButton(button);
}
bool Input::getMouseButtonDown(int button) {
  InputSystem* in = system();
  return in && in->getMouseButtonDown(button);
}
bool Input::getMouseButtonUp(int button) {
  InputSystem* in = system();
  return in && in->getMouseButtonUp(button);
}
Vector3 Input::mousePosition() {
  InputSystem* in = system();
  Vector2 p = in ? in->mousePosition() : Vector2{};
  return {p.x, p.y, 0};
}
bool Input::getKey(KeyCode key) {
  InputSystem* in = system();
  return in && in->getKey(key);
}
bool Input::getKeyDown(KeyCode key) {
  InputSystem* in = system();
  return in && in->getKeyDown(key);
}
float Input::getAxis(std::string_view name) {
  InputSystem* in = system();
  return in ? in->getAxis(name) : 0.0f;
}

}  // namespace platform
