/*
 * Connects a scene object to one agent in a Detour crowd. Enabling, activation and removal all end
 * in refresh, which binds the component to the scene's NavMeshWorld or makes that world forget it.
 * The other calls look up the crowd through instance_ and the agent through slot_. Without either,
 * requests are refused or ignored and queries give a fallback such as zero velocity.
 */
#include "platform/nav/navMeshAgent.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/nav/navMeshWorld.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"

namespace platform {

NavMeshAgent::~NavMeshAgent() {
  if (world_) world_->forget(*this);
}

void NavMeshAgent::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  refresh();
}

void NavMeshAgent::onActivationChanged(bool activeInHierarchy) {
  active_ = activeInHierarchy;
  refresh();
}

void NavMeshAgent::onRemoved() {
  removed_ = true;
  refresh();
}

// world_ doubles as the record of the last decision, so a call that changes nothing about being
// live neither binds nor forgets twice. A bound world does not imply a mesh underfoot, which is
// why the other methods also test slot_.
void NavMeshAgent::refresh() {
  const bool live = enabled_ && active_ && !removed_ && scene();
  if (live && !world_) {
    world_ = &scene()->system<NavMeshWorld>();
    world_->bind(*this, true);
  } else if (!live && world_) {
    world_->forget(*this);
    world_ = nullptr;
    remaining_ = 0;
  }
}

bool NavMeshAgent::setDestination(Vector3 target) {
  dtCrowd* crowd = world_ ? world_->crowdOf(instance_) : nullptr;
  if (!crowd || slot_ < 0) {
    Log::error(
        "setDestination can only be called on an active agent that has been placed on a navigation mesh");
    return false;
  }
  const dtCrowdAgent* ag = crowd->getAgent(slot_);
  // Targets off the mesh are taken to the nearest mesh point within a generous box around them.
  const float pos[3] = {target.x, target.y, target.z};
  // With a radius of 0.5 this is max(10, 2) = 10 units; the radius widens the box only above 2.5.
  const float reach = std::max(10.0f, radius * 4.0f);
  const float ext[3] = {reach, std::max(10.0f, height * 2.0f), reach};
  dtPolyRef ref = 0;
  float pt[3];
  // The search uses the filter of this crowd agent's own query type, so the target is a polygon
  // that filter accepts. A zero ref means the search succeeded but found nothing in the box.
  if (dtStatusFailed(world_->dataOf(instance_)->query()->findNearestPoly(
          pos, ext, crowd->getFilter(ag->params.queryFilterType), &ref, pt)) ||
      !ref)
    return false;
  if (!crowd->requestMoveTarget(slot_, ref, pt)) return false;
  hasTarget_ = true;
  arrived_ = false;
  target_ = {pt[0], pt[1], pt[2]};
  return true;
}

Vector3 NavMeshAgent::destination() const { return hasTarget_ ? target_ : transform()->position(); }

bool NavMeshAgent::pathPending() const {
  dtCrowd* crowd = world_ ? world_->crowdOf(instance_) : nullptr;
  if (!crowd || slot_ < 0) return false;
  const dtCrowdAgent* ag = crowd->getAgent(slot_);
  return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::hasPath() const {
  dtCrowd* crowd = world_ ? world_->crowdOf(instance_) : nullptr;
  if (!crowd || slot_ < 0) return false;
  return crowd->getAgent(slot_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

float NavMeshAgent::remainingDistance() const { return slot_ >= 0 ? remaining_ : infinity; }

Vector3 NavMeshAgent::velocity() const {
  dtCrowd* crowd = world_ ? world_->crowdOf(instance_) : nullptr;
  if (!crowd || slot_ < 0) return Vector3::zero();
  const float* v = crowd->getAgent(slot_)->vel;
  return {v[0], v[1], v[2]};
}

void NavMeshAgent::setVelocity(Vector3 v) {
  dtCrowd* crowd = world_ ? world_->crowdOf(instance_) : nullptr;
  if (!crowd || slot_ < 0) return;
  dtCrowdAgent* ag = crowd->getEditableAgent(slot_);
  ag->vel[0] = v.x;
  ag->vel[1] = v.y;
  ag->vel[2] = v.z;
}

// The old binding is dropped before the object moves, and binding again starts from the new
// position. The result is false even when the agent is put back on its former place.
bool NavMeshAgent::warp(Vector3 p) {
  if (!world_) return false;
  NavMeshWorld* w = world_;
  Vector3 before = transform()->position();
  w->unbind(*this);
  transform()->setPosition(p + Vector3(0, baseOffset, 0));
  if (w->bind(*this, false)) return true;
  // Nowhere to stand there: stay where it was.
  transform()->setPosition(before);
  w->bind(*this, false);
  return false;
}

}  // namespace platform
