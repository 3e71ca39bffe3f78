#pragma once
#include <string>

#include "platform/scene/behaviour.h"

// A follower: grazes with its leader and carries the leader's crowd identity.
class minion : public platform::Behaviour {
 public:
  float grazzingRadius = 0.1f;
  std::string playerName;
};
