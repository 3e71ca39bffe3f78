/*
 * onEnable starts the timer full, so the first physics step already picks a destination; from then
 * on fixedUpdate restarts the timer and asks RandomNavSphere for the next point.
 */
#include "prototype/aiScript.h"

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/nav/navMeshWorld.h"
#include "platform/scene/gameObject.h"

using namespace platform;

namespace crowdPainting {

void aiScript::onEnable() {
  agent = getComponent<NavMeshAgent>();
  timer = wanderTimer;
}

void aiScript::fixedUpdate() {
  timer += Time::deltaTime();
  if (timer >= wanderTimer || Vector3::distance(transform()->position(), targetPos) <= stopDistance) {
    timer = 0;
    if (!agent) return;
    agent->setDestination(RandomNavSphere());
    // Read back from the agent, so the distance test measures against the destination the agent
    // holds rather than the point asked for.
    targetPos = agent->destination();
  }
}

Vector3 aiScript::RandomNavSphere() {
  if (wayPoints.empty()) return transform()->position();
  const Ref<Transform>& wayPoint =
      wayPoints[static_cast<std::size_t>(Random::range(0, static_cast<int>(wayPoints.size())))];
  if (!wayPoint) return transform()->position();
  const Vector3 around = wayPoint->position();
  NavMeshHit hit;
  if (NavMesh::samplePosition(Random::insideUnitSphere() + around, hit, 1.0f, 1)) return hit.position;
  return around;
}

}  // namespace crowdPainting
