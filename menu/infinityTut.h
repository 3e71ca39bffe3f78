#pragma once
// The tutorial hand: traces a figure eight lying on its side (an infinity sign) around where it
// was placed, in its parent's x-y plane, timed from the level's load.
#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"

class infinityTut : public platform::Behaviour {
 public:
  // Local position on the first frame: the centre of the figure.
  platform::Vector3 startPos;
  // Angular rate; the horizontal sweep runs at half of it, so one figure takes 4 pi / speed.
  float speed = 5;
  // Half-width and half-height of the figure.
  float xScale = 3;
  float yScale = 1;

  void start() override;
  void update() override;
};
