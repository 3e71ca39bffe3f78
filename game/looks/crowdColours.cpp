/*
 * Converts gameManager's outline colour for index k into a platform Color.
 */
#include "game/looks/crowdColours.h"

#include "match/gameManager.h"

namespace grazers {

platform::Color crowdColour(int k) { return gameManager::outlineColour(k).toColor(); }

}  // namespace grazers
