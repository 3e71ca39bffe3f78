#pragma once
// A follower of a crowd (the user's or a rival's): pooled by the match controller's roster, it
// follows its leader, grazes with its own reach, counts the share markers it passes, takes
// flowers and diamonds, and is the first to pay when its crowd is hit. It never destroys its
// object: knocked out or collected, it is deactivated and waits in the roster for reuse.
#include <string>

#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/routine.h"

namespace platform {
class Animator;
class Camera;
class Rigidbody;
class Transform;
class GameObject;
}  // namespace platform

class gameManager;

class minion : public platform::Behaviour {
 public:
  bool playerMinion = false;
  platform::Ref<platform::Transform> leader;
  float speed = 10;
  platform::Ref<platform::Rigidbody> rb;
  bool follow = false;
  bool touching = false;
  bool isAlive = true;
  platform::Ref<platform::Animator> anim;
  platform::Ref<gameManager> gm;
  std::string playerName;
  float grazzingRadius = 0.1f;
  platform::Ref<platform::Camera> cam;
  platform::Vector3 movementDirection;

  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onTriggerEnter(platform::Collider& other) override;

  // Knocks the minion out: it stops cutting at once, lies on the field for a second, then goes.
  // A minion that is already out (knocked out or collected) is left alone.
  void takeDamage();
  // Flies to the coin counter after t seconds and becomes one coin there.
  void MoveToCurrency(float t);

 private:
  platform::Routine stopFollow();
  platform::Routine DisableObject(platform::GameObject* gmObject, float t);
  // The match controller, found on first need when the minion's first frame has not come yet.
  gameManager* manager();
};
