#pragma once
// A rival animal: a leader steered by the computer, heading a crowd of its own. It walks a
// navigation agent from way point to way point near the user's animal, grazes, spawns a follower
// at every threshold of its share, takes flowers and diamonds out of play, and fights like the
// user's animal; knocked out, it comes back at a new way point 4 s later if the match still runs.
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/routine.h"

namespace platform {
class Animator;
class Text;
class UIImage;
class Transform;
class Collider;
class NavMeshAgent;
}  // namespace platform

class gameManager;

class AiScript : public platform::Behaviour {
 public:
  AiScript();

  platform::Ref<platform::Animator> anim;
  platform::Ref<gameManager> gm;
  float generateAnimalCounter = 0;
  float newAnimalSeed = 3.5f;
  platform::Ref<platform::Text> playerPercenage;
  platform::Ref<platform::NavMeshAgent> agent;
  float grazzingRadius = 0.12f;
  int AnimalIndex = 0;
  // The rival's crowd identity; also its object's name under "enemies" and its scoreboard row.
  std::string playerName;
  platform::Ref<platform::UIImage> playerLevelProgress;
  bool isAlive = true;
  platform::Ref<platform::Transform> target;
  bool isTakeDamage = true;

  void start() override;
  void update() override;
  void onTriggerEnter(platform::Collider& other) override;

  void increaseGrazzingRadius(float increament);
  void takeDamage(platform::Transform* t);

  // Offset points drawn around a way point before the way point itself serves as the destination.
  static constexpr int destinationDraws = 16;

 private:
  friend struct AiProbe;
  void spawnMinion();
  void retarget();
  void attack(platform::Collider& other);
  void enableTakeDamage() { isTakeDamage = true; }
  platform::Routine reSpawningLogic(float t);
  void showRowPart(const char* part, bool shown);
  void showChild(const char* child, bool shown);
  void setWalk(bool walk);
};
