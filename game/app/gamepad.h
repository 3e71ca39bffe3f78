#pragma once
// The gamepad in the match: the floating joystick that the left stick moves shows under the
// user's animal, as a finger's would under the finger. The rest of the pad is the engine's: the
// stick steers and holds as a press, the south button taps or presses the focused button, the
// D-pad moves the focus (platform/input, platform/ui).
#include "platform/scene/scene.h"

namespace grazers {

// From now on, in `scene`, a stick's joystick stands under the live "Player" animal.
void anchorStickOnPlayer(platform::Scene& scene);

}  // namespace grazers
