#pragma once
// The field's props, as templates made in code: the decoration around a field (trees, pines,
// bushes, rocks, fences, hay bales, ponds), the flowers that stand on the grass and the share
// markers that followers count. Each stands on its object's origin; the builder of a level
// places them (and adds what the game needs: the flowers' tag and trigger, the markers' layer
// and collider).
//
//   scene.instantiate(decorationTemplate("pine"), at, Quaternion::euler(0, yaw, 0));
//   scene.instantiate(flowerLookTemplate(2), flowerObject->transform());
#include <string>

#include "platform/scene/scene.h"

namespace grazers {

// One of decorationKinds() (content.h); an empty template for any other name.
platform::Template decorationTemplate(const std::string& kind);

// A flower 0.35 tall; `variant` picks the petals' colour.
platform::Template flowerLookTemplate(int variant);

// A golden ring lying on the grass, 0.5 across.
platform::Template shareMarkerLookTemplate();

}  // namespace grazers
