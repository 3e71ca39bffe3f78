/*
 * Turns stick and press into movement, and the crowd's share of the grass into followers. update
 * sets touching and the heading, and fixedUpdate moves the body by them. The grazing radius
 * follows the crowd's size: spawnMinion adds 0.1 and minion::takeDamage takes 0.1 back. A hit is
 * paid by a living follower if there is one; otherwise the animal itself falls and the match
 * controller's game over begins.
 */
#include "animals/player.h"

#include <algorithm>
#include <cmath>

#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/pickups.h"
#include "match/gameManager.h"
#include "match/soundCues.h"
#include "platform/audio/audioService.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/particleSystem.h"
#include "platform/scene/scene.h"
#include "platform/services/haptics.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"

using namespace platform;

// takeDamage schedules enableTakeDamage by name; without the binding the animal would not become
// open to hits again.
player::player() { bindMethod("enableTakeDamage", &player::enableTakeDamage); }

void player::start() {
  gm = findObjectOfType<gameManager>();
  rb = getComponent<Rigidbody>();
  gameManager* g = gm.get();
  if (!g) return;
  g->scoreBoard.add(playerName, 0);
  generateAnimalCounter += newAnimalSeed;
  // A step of zero leaves the radius as it is, but still goes to the followers and plays the
  // medium haptic.
  increaseGrazzingRadius(0);
  const int animal = g->playerAnimalIndex();
  GameObject* model = g->InstantiateAnimal(animal, transform(), transform()->find("AnimalRef"));
  anim = model ? model->getComponentInChildren<Animator>(true) : nullptr;
  if (g->scoreBoardUI) g->placeAnimalIcon(animal, g->scoreBoardUI->find(playerName + "/MyAnimalIcon"));
  g->placeAnimalIcon(animal, g->diamondTarget.get());
  if (Text* t = playerPercenage.get()) t->setText(playerName + " 0.00%");
  if (UIImage* bar = playerLevelProgress.get()) bar->setFillAmount(0);
}

void player::update() {
  gameManager* g = gm.get();
  if (!isAlive) {
    touching = false;
    return;
  }
  if (!g || !g->gameStarted) {
    touching = false;
    if (Animator* a = anim.get()) a->setBool("walk", false);
    return;
  }
  if (Input::getMouseButton(0)) touching = true;
  if (Input::getMouseButtonUp(0)) touching = false;
  if (Animator* a = anim.get()) a->setBool("walk", touching);
  float h = Input::getAxis("Horizontal");
  float v = Input::getAxis("Vertical");
  direction = {h, v, 0};
  // Without stick input the last heading stays. The angle is measured from the vertical axis and
  // 45 is added, so stick up gives a yaw of 45 degrees and stick right 135.
  if (direction.magnitude() > Mathf::epsilon)
    transform()->setRotation(Quaternion::euler(0, std::atan2(h, v) * Mathf::rad2Deg + 45, 0));

  float share = g->getPercentageOfGrass(playerName);
  // Progress from the last threshold to the next. With the threshold at 3.25, a share of 0 gives
  // 0, 1.625 gives 0.5 and 3.25 gives 1, which spawns a follower. The threshold then becomes 6.5
  // and progress falls back to 0. One follower at most comes per frame, so a share that jumps two
  // thresholds is settled over two frames.
  float f = 1 - (generateAnimalCounter - share) / newAnimalSeed;
  if (UIImage* bar = playerLevelProgress.get()) Tween::fillAmount(bar, f, 0.5f).setEase(Ease::Linear);
  if (f >= 1) spawnMinion();
  spray();
}

void player::spray() {
  ParticleSystem* fx = grassParticle.get();
  if (!fx) return;
  Transform* t = transform();
  // The front rim of the grazing circle; on level ground the ray below runs from 2 units above
  // this point to 3 below it.
  Vector3 ahead = t->position() + t->forward() * grazzingRadius;
  fx->transform()->setPosition(ahead);
  // Only over grass that is still there, and only while the animal moves.
  bool grass = Physics::raycast(ahead + t->up() * 2, Vector3::down(), 5, grassLayer);
  fx->emissionEnabled = grass && touching;
}

void player::fixedUpdate() {
  Rigidbody* body = rb.get();
  if (!body) return;
  if (touching) {
    // speed is not scaled by time, so a change of the physics step length also changes how fast
    // the animal walks.
    body->movePosition(body->position() + transform()->forward() * speed);
  } else {
    body->setVelocity(Vector3::zero());
    body->setAngularVelocity(Vector3::zero());
  }
}

void player::increaseGrazzingRadius(float increament) {
  grazzingRadius += increament;
  if (gameManager* g = gm.get()) g->increaseMinionGrazzingRadius(playerName, true, increament);
  Haptics::play(increament > 0 ? HapticType::HeavyImpact : HapticType::MediumImpact);
}

void player::spawnMinion() {
  gameManager* g = gm.get();
  if (!g) return;
  generateAnimalCounter += newAnimalSeed;
  // The follower starts with half the leader's radius as it was before this spawn's growth: 0.12
  // gives 0.06.
  g->GenerateMinion(playerName, transform(), g->playerAnimalIndex(), gameObject()->layer(),
                    grazzingRadius * 0.5f);
  // The pop climbs with the crowd, a semitone a follower, up to two octaves.
  int crowd = g->getMyMinionCount(playerName);
  // A crowd of 12 gives a pitch of 1.6, and 24 or more give 3.2.
  Audio::play(soundCue::pop,
              {.pitch = std::pow(2.0f, static_cast<float>(std::min(crowd, 24)) / 12.0f) * 0.8f});
  increaseGrazzingRadius(0.1f);
}

void player::collectDiamond(Collider& other) {
  Haptics::play(HapticType::Success);
  Audio::play(soundCue::diamond);
  // Switched off before the flight starts, so no other animal can collect the same diamond.
  other.setEnabled(false);
  Transform* t = other.transform();
  float x = Random::range(-5.0f, 5.0f);
  float y = Random::range(-2.0f, 0.0f);
  float z = Random::range(-5.0f, 5.0f);
  Ref<DiamondScript> diamond = other.gameObject()->getComponent<DiamondScript>();
  Ref<gameManager> manager = gm;
  // isMovePoop is set only when this tween ends; set earlier, DiamondScript would move the same
  // transform at the same time. Both Refs are tested then because the diamond or the controller
  // may be gone.
  Tween::move(t, t->position() - Vector3{x, y, z}, 0.5f)
      .setEase(Ease::OutBack)
      .onComplete([diamond, manager] {
        if (diamond) diamond->isMovePoop = true;
        if (gameManager* g = manager.get()) {
          g->addCoins(1);
          g->showCoins();
        }
        Audio::play(soundCue::coin);
      });
}

void player::onTriggerEnter(Collider& other) {
  if (other.compareTag("flowers")) {
    other.gameObject()->setActive(false);
  } else if (other.compareTag("diamond")) {
    collectDiamond(other);
  }
  if (!other.compareTag("crowdPlayer")) return;
  if (auto* m = other.gameObject()->getComponent<minion>()) {
    // Touching a follower of the user's own crowd costs nothing.
    if (m->playerName == playerName) return;
    other.setEnabled(false);
    if (gameManager* g = gm.get()) g->PlayBodySlamParticle(transform()->position());
    // Running into another crowd's follower costs both sides: it is knocked out, and the user's
    // crowd pays as for any other hit.
    m->takeDamage();
    takeDamage(other.transform());
    return;
  }
  if (other.gameObject()->layer() == gameObject()->layer()) return;
  attack(other);
  takeDamage(other.transform());
}

void player::attack(Collider& other) {
  if (auto* ai = other.gameObject()->getComponent<AiScript>()) ai->takeDamage(transform());
}

void player::takeDamage(Transform* t) {
  if (!isTakeDamage) return;
  isTakeDamage = false;
  // Scheduled ahead of the early returns below, so the block is lifted whichever way the hit ends.
  invoke("enableTakeDamage", 0.01f);
  gameManager* g = gm.get();
  if (!g) return;
  minion* m = g->isMyMinionAlive(playerName, t ? t->position() : transform()->position());
  g->PlayBodySlamParticle(transform()->position());
  if (m) {
    m->takeDamage();
    return;
  }
  // With no follower left to pay, every collider goes off so that the fallen animal triggers
  // nothing more. Clearing isAlive makes update drop touching, which in turn stops fixedUpdate
  // from moving the body.
  for (Collider* c : gameObject()->getComponents<Collider>()) c->setEnabled(false);
  isAlive = false;
  if (Animator* a = anim.get()) {
    a->setBool("walk", false);
    a->setTrigger("death");
  }
  g->startCoroutine(g->gameOver(0));
}
