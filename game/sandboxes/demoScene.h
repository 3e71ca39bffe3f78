#pragma once
// The engine's demo scene: a few objects with behaviours, a step routine and a delayed call,
// logging what happens. It shows the frame loop at work, and a headless run with a fixed frame
// duration and a seed prints the same lines every time.
#include "platform/scene/scene.h"

namespace grazers {

void buildDemoScene(platform::Scene& scene);

}  // namespace grazers
