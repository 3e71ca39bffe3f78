#pragma once
// The match scene, built from content and the game's templates: the camera rig (camFollow)
// with the orthographic main camera looking down at the field at an angle, the analytics
// reporter, the match controller with its templates and its screen (matchScreen.h), and one
// level object per environment, each with its "wayPoints", its walkable ground (and the
// navigation builder that builds it when the level is loaded), its "cutter" (the field in the environment's
// looks), the user's animal "Player", the three rivals under "enemies", share markers, diamonds, trail
// flowers and decoration, and the start menu in front of it all (startMenuScreen.h).
//
//   Content content = loadContent();
//   scene.registerBuilder(0, [&](Scene& s) { buildMatchScene(s, content); });
//   ... gameManager::LoadGame(environment) keeps one level and starts the match.
#include "game/content/content.h"
#include "platform/scene/scene.h"

namespace grazers {

// Layers of the match besides the field's (content.h) and the crowds' (from content).
inline constexpr int kGroundLayer = 15;
inline constexpr int kPickupLayer = 16;
// The animals' size for contacts: their trigger and their solid body (crowdBody.h), spheres a
// little under the models' size.
inline constexpr float kBodyRadius = 0.4f;

void buildMatchScene(platform::Scene& scene, const Content& content);

}  // namespace grazers
