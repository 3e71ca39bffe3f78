/*
 * Moves a follower towards its slot in physics steps and grazes beneath it in frames; the two meet
 * in isWalking, which fixedUpdate measures and update hands to the animator. SetTarget supplies
 * the body, the slot and the match controller, so until it has run nothing moves or is counted.
 * Die stops both loops through isAlive and leaves the removal to a delayed distroyCrowd.
 */
#include "animals/CrowdPlayer.h"

#include <algorithm>

#include "match/gameManager.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"

using namespace platform;

// Die schedules distroyCrowd by name, so the name has to be bound beforehand.
CrowdPlayer::CrowdPlayer() { bindMethod("distroyCrowd", &CrowdPlayer::distroyCrowd); }

void CrowdPlayer::SetTarget(Transform* t, Transform* leader, const std::string& playerId,
                            Animator* animator) {
  gm = findObjectOfType<gameManager>();
  rgd = getComponent<Rigidbody>();
  target = t;
  myLeader = leader;
  playerName = playerId;
  if (playerId == "Player") {
    if (gm) gm->AddCrowdEffect(leader);
  } else {
    // Other crowds count as walking at half the movement per step: 0.0005 instead of 0.001 after
    // one call.
    distCheck *= 0.5f;
  }
  anim = animator;
}

void CrowdPlayer::setRotation() {
  if (myLeader) transform()->lookAt(myLeader->position());
}

void CrowdPlayer::update() {
  gameManager* g = gm.get();
  if (!isAlive) return;
  if (g && g->gameStarted) {
    const Vector3 at = transform()->position();
    RaycastHit hit;
    if (Physics::raycast(at, Vector3::down(), hit, 100, g->percentageCountLayer)) {
      hit.collider->gameObject()->setActive(false);
      g->scoreBoard.raise(playerName);
    }
    if (Animator* a = anim.get()) a->setBool("walk", isWalking);
    float r = std::max(grazzingRadius - 0.01f, 0.0f);
    for (RaycastHit& h : Physics::sphereCastAll(at, r, Vector3::down(), 100, g->borderCubesLayer))
      h.collider->gameObject()->setActive(false);
  } else if (Animator* a = anim.get()) {
    a->setBool("walk", isWalking);
  }
}

void CrowdPlayer::fixedUpdate() {
  Rigidbody* body = rgd.get();
  if (!isAlive || !body) {
    isWalking = false;
    return;
  }
  const float dt = Time::fixedDeltaTime();
  Vector3 p = body->position();
  if (Transform* slot = target.get()) {
    // With speed 10 and a step of 0.02 s the factor is 0.2, a fifth of the remaining gap, so the
    // approach slows near the slot.
    p = Vector3::lerp(p, slot->position(), speed * dt);
    Transform* facing = slot->parent();
    if (facing) {
      Quaternion look = Quaternion::lookRotation(facing->forward(), Vector3::up());
      transform()->setRotation(Quaternion::slerp(transform()->rotation(), look, dt * speed));
    }
  }
  // Overrides the interpolated height, so the slot's own y has no effect.
  p.y = height;
  body->setPosition(p);
  body->setVelocity(Vector3::zero());
  body->setAngularVelocity(Vector3::zero());
  isWalking = Vector3::distance(lastPos, p) > distCheck;
  lastPos = p;
}

void CrowdPlayer::Die() {
  if (!isAlive) return;
  isAlive = false;
  if (auto* c = getComponent<Collider>()) c->setEnabled(false);
  if (Animator* a = anim.get()) a->setTrigger("death");
  if (Camera* cam = Camera::main())
    Tween::shakePosition(cam->transform(), 0.1f, Vector3{0.1f, 0.1f, 0}, 10, 90, false, true);
  // fixedUpdate no longer holds a dead body at its height, so it is stopped and made kinematic to
  // keep it from falling before it is removed.
  if (Rigidbody* body = rgd.get()) {
    body->setVelocity(Vector3::zero());
    body->setAngularVelocity(Vector3::zero());
    body->setCollisionDetectionMode(CollisionDetectionMode::Discrete);
    body->setIsKinematic(true);
  }
  invoke("distroyCrowd", 2);
}

void CrowdPlayer::distroyCrowd() {
  if (gameManager* g = gm.get()) g->DieEffect(transform()->position());
  scene()->destroy(gameObject());
}
