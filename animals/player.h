#pragma once
// animals/: the grazers and the small pieces of crowd life.
//   player       the user's animal: joystick heading, a held press moves it, progress towards the
//                next follower, pickups, fights; a knock-out ends the match in game over
//   AiScript     a rival leader on a navigation agent, walking between way points near the user;
//                knocked out, it comes back 4 s later
//   minion       a follower, pooled by the match controller's roster
//   CrowdPlayer  a follower that walks onto a slot (a building block nothing in the match uses)
//   pickups.h    DiamondScript (flies to the coin counter) and DestroyDeathEffect
// Every grazer carries grazzingRadius, the radius of the hole the cutter cuts under it each frame,
// and playerName, the identity of its crowd ("Player" for the user's).
//
// Fights follow one rule: a leader accepts a hit only while isTakeDamage is true; an accepted hit
// clears it until the delayed call "enableTakeDamage" 0.01 s later, so only the first hit of a
// physics step counts, and it costs the crowd's follower nearest the attacker, or the leader.
#include <string>

#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Animator;
class ParticleSystem;
class Text;
class UIImage;
class Rigidbody;
class Transform;
class Collider;
}  // namespace platform

class gameManager;

class player : public platform::Behaviour {
 public:
  player();

  // World units per physics step while the screen is held.
  float speed = 0.1f;
  platform::Ref<platform::Rigidbody> rb;
  bool touching = false;
  platform::Vector3 direction;
  platform::Ref<platform::Animator> anim;
  platform::Ref<gameManager> gm;
  float generateAnimalCounter = 0;
  float newAnimalSeed = 3.25f;
  platform::Ref<platform::Text> playerPercenage;
  float grazzingRadius = 0.12f;
  // The user's crowd is always "Player"; the scoreboard and the match flow compare against it.
  std::string playerName = "Player";
  platform::Ref<platform::ParticleSystem> grassParticle;
  platform::Ref<platform::UIImage> playerLevelProgress;
  bool isAlive = true;
  int grassLayer = 0;
  bool isTakeDamage = true;

  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onTriggerEnter(platform::Collider& other) override;

  void increaseGrazzingRadius(float increament);
  void takeDamage(platform::Transform* t);

 private:
  void spawnMinion();
  void attack(platform::Collider& other);
  void enableTakeDamage() { isTakeDamage = true; }
  void collectDiamond(platform::Collider& other);
  void spray();
};
