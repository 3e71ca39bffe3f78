#pragma once
// The launcher icon's scene: the sheep wearing the leader's crown on a disc of the first
// environment's grass, seen from the front and a little above, filling a square frame.
// `grazers-icons` (game/app/iconTool.cpp) draws it and writes the hicolor icon sizes.
#include "game/content/content.h"
#include "platform/scene/scene.h"

namespace grazers {

void buildIconScene(platform::Scene& scene, const Content& content);

}  // namespace grazers
