#pragma once
// The animals sandbox: the five animal models side by side on a patch of an environment's
// grass, one wearing the crown, two diamonds beside them, under a tilted orthographic camera as
// close as a menu preview, to look at their shapes, colours, outlines and motion: the cow, the
// pig and the bunny walk (the bunny spraying grass), the others graze. W starts or stops every
// walk, D knocks them all over (W stands them up again), E plays the match's effects: the
// crowd join on the cow, a body slam, a death puff and the celebration. `./play --scene animals`.
#include "game/content/content.h"
#include "platform/core/vector.h"
#include "platform/scene/scene.h"

namespace grazers {

// Builds the sandbox into `scene`, on the grass look of the first environment.
void buildAnimalSandbox(platform::Scene& scene, const Content& content);

// Where the sandbox stands animal `index`, on the ground plane y = 0.
platform::Vector3 animalSandboxSpot(int index);

// What the animal scenes (this sandbox, the launcher icon's) stand on and are seen by: the main
// camera, orthographic, pitched down by `pitch` degrees at `centre` in `env`'s sky; and a disc
// of `env`'s first grass look, `diameter` across, its top at y = 0 around `at`.
void addPreviewCamera(platform::Scene& scene, const Environment& env, float orthographicSize, float pitch,
                      platform::Vector3 centre);
void addGrassDisc(platform::Scene& scene, const Environment& env, platform::Vector3 at, float diameter);

}  // namespace grazers
