#pragma once
#include <string>

#include "platform/scene/behaviour.h"

// A rival animal, a leader with a crowd of its own.
class AiScript : public platform::Behaviour {
 public:
  float grazzingRadius = 0.12f;
  // The rival's crowd identity; also its object's name under "enemies" and its scoreboard row.
  std::string playerName;
};
