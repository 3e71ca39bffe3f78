#pragma once
// The animals sandbox: the five animal models side by side on a patch of an environment's
// grass, under a tilted orthographic camera as close as a menu preview, to look at their shapes,
// colours and outlines (and their animation, once they have it). `./play --scene animals`.
#include "game/content.h"
#include "platform/core/vector.h"
#include "platform/scene/scene.h"

namespace grazers {

// Builds the sandbox into `scene`, on the grass and soil looks of `env`.
void buildAnimalSandbox(platform::Scene& scene, const Environment& env);

// Where the sandbox stands animal `index`, on the ground plane y = 0.
platform::Vector3 animalSandboxSpot(int index);

}  // namespace grazers
