#pragma once
// platform/input: the pointer, keys, joystick axes, press and drag on colliders, scripted input.
//
//   if (Input::getMouseButtonDown(0)) ...          // the primary pointer went down this frame
//   if (Input::getMouseButtonUp(0)) ...            // ... or was released (both may be true)
//   Vector3 p = Input::mousePosition();            // pixels from the bottom-left, z = 0
//   float h = Input::getAxis("Horizontal");        // the on-screen joystick (or arrows/WASD)
//   if (Input::getKeyDown(KeyCode::Space)) ...
//
// The scene's InputSystem (inputSystem.h) samples everything once at the start of each frame
// from the window, a script (scriptedInput.h) or calls made by tests. Objects with a collider
// hear presses and drags through PointerHandler (pointerHandler.h). A gamepad's stick and south
// button play the joystick and the tap (InputSystem's gamepad part). A run's input is recorded and
// played again, frame by frame, by inputRecord.h. These static calls read the
// current scene's system (made on first use); without a scene they read nothing pressed.
#include <string_view>

#include "platform/input/inputRecord.h"
#include "platform/input/inputSystem.h"
#include "platform/input/pointerHandler.h"
#include "platform/input/scriptedInput.h"

namespace platform {

class Input {
 public:
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);
  static Vector3 mousePosition();
  static bool getKey(KeyCode key);
  static bool getKeyDown(KeyCode key);
  static float getAxis(std::string_view name);

  // The current scene's input system (made on first use); null without a scene.
  static InputSystem* system();
};

}  // namespace platform
