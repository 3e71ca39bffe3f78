#pragma once
// animals/: the grazers. For now each carries what the grass cutter and the scoreboard read from
// it: the grazing reach (the radius of the hole cut under it every frame) and its crowd identity.
#include <string>

#include "platform/scene/behaviour.h"

// The user's animal.
class player : public platform::Behaviour {
 public:
  float grazzingRadius = 0.12f;
  // The user's crowd is always "Player"; the scoreboard and the match flow compare against it.
  std::string playerName = "Player";
};
