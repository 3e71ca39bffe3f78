#pragma once
// crowdPainting::aiScript: a wandering character on a navigation agent. Every physics step it
// counts time; after wanderTimer seconds, or once it is within stopDistance of its destination,
// it sends its agent to a random reachable point near a random way point.
#include <vector>

#include "platform/core/vector.h"
#include "platform/nav/navMeshAgent.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace crowdPainting {

class aiScript : public platform::Behaviour {
 public:
  std::vector<platform::Ref<platform::Transform>> wayPoints;
  float wanderTimer = 5;
  float stopDistance = 1;

  void onEnable() override;
  void fixedUpdate() override;

  // A point of the navigation mesh within 1 of a random point in the unit sphere around a
  // random way point; the way point itself when the mesh is not that near, and the character's
  // own position when it has no way points.
  platform::Vector3 RandomNavSphere();

  platform::Ref<platform::NavMeshAgent> agent;
  float timer = 0;
  platform::Vector3 targetPos;
};

}  // namespace crowdPainting
