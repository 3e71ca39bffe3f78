#pragma once
// The UI sandbox: a scoreboard panel of rows (rich-text names with a bold, outlined share), a
// timer bar that fills, a button that counts its clicks and throws a burst of particles at
// every click, a turning 3D model parented under a UI element, a world-space bar above a model
// in the field, and the on-screen joystick. `./play --scene ui`.
//
// Paths of what the screenshot test looks at (under "Canvas"): "Panel/Regular" and
// "Panel/Bold" (the same share, regular and bold), "Panel/Outlined", "Panel/TimerBar/Fill",
// "Panel/Rows/Player/MyAnimalIcon" (the model's element), "ClickButton".
#include "platform/scene/scene.h"

namespace grazers {

// The timer bar's fill once its opening transition has run (after the first second).
inline constexpr float uiSandboxTimerFill = 0.65f;

void buildUiSandbox(platform::Scene& scene);

}  // namespace grazers
