#pragma once
// A flower trail: rides a spline follower along a path laid in the level and mows it. Once the
// field is laid out it sets the follower going, cuts a hole of radius 2 at its own place every
// frame (claimed for no crowd, so no grazer can claim those chunks afterwards), hides the
// "flowers" and "diamond" objects it touches, and removes the whole path at the path's end.
//
// Scene arrangement: cutter object > path object > trail object, and the trail object carries
// this behaviour, a SplineFollower and a trigger collider (with a body, so contacts are made).
#include "platform/core/callbacks.h"
#include "platform/physics/collider.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/services/splineFollower.h"

class cutter;

class DisableFlowers : public platform::Behaviour {
 public:
  static constexpr float holeRadius = 2;

  void start() override;
  void update() override;
  void onTriggerEnter(platform::Collider& other) override;
  void onDestroy() override;

 private:
  void EndReached();

  platform::Ref<platform::SplineFollower> spline;
  platform::Ref<cutter> ctr;
  platform::CallbackList<>::Subscription endReached_;
};
