#pragma once
// The environment view: one environment's level laid out by the real cutter with its own chunk
// looks, the ground under it, its decoration, diamonds, share markers and trail flowers, and the
// user's animal and the three rivals at their starts, seen whole from a tilted camera. It is the
// way to look at content while editing it: `./play --scene environment --environment 2`.
#include "game/content/content.h"
#include "platform/scene/scene.h"

namespace grazers {

void buildEnvironmentView(platform::Scene& scene, const Content& content, int environment);

}  // namespace grazers
