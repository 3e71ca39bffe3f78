#pragma once
// The engine's demo scene: a few objects with behaviours, a step routine and a delayed call,
// logging what happens. It shows the frame loop at work, and a headless run with a fixed frame
// duration and a seed prints the same lines every time. In a window: the two wanderers are a
// brown and a white ball on a floor, the spawner's sparks small gold balls that live 0.5 s, and
// the countdown's last line stands at the top.
#include "platform/scene/scene.h"

namespace grazers {

void buildDemoScene(platform::Scene& scene);

}  // namespace grazers
