#pragma once
// A crowd follower that walks onto a target slot at a fixed height, counts the share markers
// under it and clears the border cubes it stands on; killed, it falls with a short camera shake
// and is gone 2 s later. Whoever owns it places the slots and calls SetTarget before its first
// physics step; nothing in the match creates one (the match's followers are minions).
#include <string>

#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Animator;
class Rigidbody;
class Transform;
}  // namespace platform

class gameManager;

class CrowdPlayer : public platform::Behaviour {
 public:
  CrowdPlayer();

  platform::Ref<platform::Transform> target;
  platform::Ref<platform::Transform> myLeader;
  platform::Ref<platform::Animator> anim;
  // Approach rate per second, as an interpolation factor per physics step.
  float speed = 10;
  platform::Ref<platform::Rigidbody> rgd;
  std::string playerName;
  platform::Ref<gameManager> gm;
  // Radius of the border-cube clearing test.
  float grazzingRadius = 0.5f;
  bool isAlive = true;
  bool isWalking = false;
  platform::Vector3 lastPos;
  float distCheck = 0.001f;

  static constexpr float height = 1.25f;

  void SetTarget(platform::Transform* t, platform::Transform* leader, const std::string& playerId,
                 platform::Animator* animator);
  void Die();
  // Turns to look at the leader.
  void setRotation();

  void update() override;
  void fixedUpdate() override;

 private:
  void distroyCrowd();
};
