#include "game/looks/crowdColours.h"

namespace grazers {

platform::Color crowdColour(int k) {
  // Picked with a colour-blindness simulation: every pair stays more than 30 CIELAB units apart
  // under each of the three simulated deficiencies (tests/game/looks checks it).
  static const platform::Color32 colours[4] = {
      {245, 225, 60, 255}, {250, 80, 60, 255}, {110, 230, 150, 255}, {90, 130, 255, 255}};
  return colours[((k % 4) + 4) % 4].toColor();
}

}  // namespace grazers
