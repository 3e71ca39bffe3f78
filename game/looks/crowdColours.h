#pragma once
// The four crowds' colours on the screen, by registration order (the user's crowd first, then
// the rivals in their order under "enemies"): the board's outline colours (yellow, red, green,
// blue; gameManager::outlineColour), each light enough to read on the board's dark rows and far
// enough from the others to stay apart for the common forms of colour blindness. The bars above
// the animals, the tint of claimed grass and the rivals' marks all use them.
//
//   Color c = crowdColour(k);                 // k wraps over the four
//   chunk->setTint(crowdColour(k));
#include "platform/core/color.h"

namespace grazers {

platform::Color crowdColour(int k);

}  // namespace grazers
