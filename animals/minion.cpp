/*
 * Runs one follower from its place beside the leader to its knock-out or collection. fixedUpdate
 * steers by the leader and leaves the smoothed heading in movementDirection, which update uses to
 * turn the model; follow gates both. In the user's crowd follow tracks the press, in a rival's it
 * stays on while the match runs. takeDamage and MoveToCurrency both clear isAlive, which ends
 * grazing and following, and both deactivate the object only after a delay.
 */
#include "animals/minion.h"

#include <algorithm>

#include "animals/AiScript.h"
#include "animals/pickups.h"
#include "animals/player.h"
#include "field/cutter.h"
#include "match/gameManager.h"
#include "match/soundCues.h"
#include "platform/audio/audioService.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/services/haptics.h"
#include "platform/tween/tween.h"

using namespace platform;

gameManager* minion::manager() {
  if (!gm) gm = findObjectOfType<gameManager>();
  return gm.get();
}

void minion::start() {
  gm = findObjectOfType<gameManager>();
  rb = getComponent<Rigidbody>();
  cam = Camera::main();
}

void minion::update() {
  // Runs before follow is updated below, so a press shows in the animation one frame later.
  if (Animator* a = anim.get()) a->setBool("walk", follow);
  gameManager* g = manager();
  if (g && g->gameStarted && isAlive) {
    // Share markers under the minion: each counts once, for the first crowd that reaches it.
    float r = std::max(grazzingRadius - 0.01f, 0.0f);
    // The probe stays 0.01 inside the grazing radius: 0.1 probes with 0.09, and a radius that
    // losses have pushed below 0.01 probes with 0 instead of a negative value.
    for (RaycastHit& hit :
         Physics::sphereCastAll(transform()->position(), r, Vector3::down(), 100, g->percentageCountLayer)) {
      GameObject* marker = hit.collider->gameObject();
      if (!marker->activeSelf()) continue;
      marker->setActive(false);
      g->scoreBoard.raise(playerName);
    }
    if (follow) {
      // A zero heading gives no direction to look in, so the minion turns to the identity rotation
      // until it has one.
      Quaternion look = movementDirection.sqrMagnitude() > 0
                            ? Quaternion::lookRotation(movementDirection, Vector3::up())
                            : Quaternion::identity();
      transform()->setRotation(Quaternion::slerp(transform()->rotation(), look, Time::deltaTime() * 10));
    }
    if (playerMinion) {
      if (Input::getMouseButtonDown(0)) {
        follow = true;
        touching = true;
      }
      if (Input::getMouseButtonUp(0)) {
        touching = false;
        startCoroutine(stopFollow());
      }
    } else {
      follow = true;
    }
  } else {
    follow = false;
  }
}

// Keeps the minion walking for 0.1 s after the release; if the screen is held again when the wait
// ends, it walks on.
Routine minion::stopFollow() {
  co_await WaitForSeconds(0.1f);
  if (!touching) follow = false;
}

void minion::fixedUpdate() {
  Rigidbody* body = rb.get();
  if (!body) return;
  Transform* lead = leader.get();
  // Cleared even while the minion stands, so that pushes from collisions do not turn into drift.
  body->setAngularVelocity(Vector3::zero());
  body->setVelocity(Vector3::zero());
  if (!follow || !lead) return;
  const float dt = Time::fixedDeltaTime();
  Vector3 at = body->position();
  Vector3 to = lead->position();
  float d = Vector3::distance(at, to);
  // Inside the ring around the leader the crowd walks alongside it; outside, it closes in.
  Vector3 desired = d > 1 && d < 3 ? lead->forward() : (to - at).normalized();
  // With a step of 0.02 s this covers a tenth of the difference, so turns are gradual. At speed 10
  // a heading of length 1 then moves the body 0.2 units.
  movementDirection = Vector3::lerp(movementDirection, desired, dt * 5);
  body->movePosition(at + movementDirection * speed * dt);
}

void minion::onTriggerEnter(Collider& other) {
  if (other.compareTag("flowers")) {
    other.gameObject()->setActive(false);
  } else if (other.compareTag("diamond")) {
    if (playerMinion) {
      // With its collider off the diamond cannot be collected again on its way. The coin is
      // credited at once here, whereas player::collectDiamond waits for its tween.
      other.setEnabled(false);
      if (auto* d = other.gameObject()->getComponent<DiamondScript>()) d->isMovePoop = true;
      Audio::play(soundCue::diamond);
      if (gameManager* g = manager()) {
        g->addCoins(1);
        g->showCoins();
      }
    } else {
      other.gameObject()->setActive(false);
    }
  }
}

void minion::takeDamage() {
  // Lets a minion cost its leader radius only once, however many hits reach it.
  if (!isAlive) return;
  gameManager* g = manager();
  if (g && g->cutterScript) {
    auto& list = g->cutterScript->cutters;
    auto it = std::find_if(list.begin(), list.end(),
                           [this](const Ref<Transform>& t) { return t.get() == transform(); });
    if (it != list.end()) list.erase(it);
  }
  if (auto* c = getComponent<Collider>()) c->setEnabled(false);
  isAlive = false;
  if (Animator* a = anim.get()) a->setTrigger("death");
  startCoroutine(DisableObject(gameObject(), 1));
  Transform* lead = leader.get();
  if (!playerMinion) {
    if (auto* ai = lead ? lead->gameObject()->getComponent<AiScript>() : nullptr)
      ai->increaseGrazzingRadius(-0.1f);
    return;
  }
  if (Camera* c = cam ? cam.get() : Camera::main()) {
    // Held as a Ref because the camera may be gone when the shake ends. The closing move takes it
    // to local zero, so its resting place is its parent's origin.
    Ref<Transform> camera = c->transform();
    Tween::shakePosition(c->transform(), 0.5f, Vector3{0.5f, 0.5f, 0.5f}, 10, 90, false, true)
        .onComplete([camera] {
          if (camera) Tween::localMove(camera.get(), Vector3::zero(), 0.1f);
        });
  }
  // Takes back the 0.1 that player::spawnMinion added for this follower.
  if (auto* p = lead ? lead->gameObject()->getComponent<player>() : nullptr) p->increaseGrazzingRadius(-0.1f);
}

// gmObject is the object to deactivate, not the match controller. It is tested again after the
// wait because it may have been destroyed meanwhile.
Routine minion::DisableObject(GameObject* gmObject, float t) {
  Ref<GameObject> target = gmObject;
  co_await WaitForSeconds(t);
  if (gameManager* g = manager()) g->DieEffect(transform()->position());
  if (target) target->setActive(false);
}

// After the delay t the hop takes 0.4 s and the flight to the counter another 0.6 s, so with t =
// 0.5 the coin is added at 1.5 s. isAlive is cleared before the delay, so a hit in that time is
// ignored.
void minion::MoveToCurrency(float t) {
  isAlive = false;
  gameManager* g = manager();
  Transform* self = transform();
  Vector3 around = leader ? leader->position() : self->position();
  float x = Random::range(-3.0f, 3.0f);
  float y = Random::range(-2.0f, -1.5f);
  float z = Random::range(-3.0f, 3.0f);
  Ref<Transform> me = self;
  Ref<Transform> counter = g ? g->diamondTarget : Ref<Transform>();
  Ref<gameManager> manager = g;
  // y is negative and is subtracted, so the hop rises: around (5, 1, 5) with offsets (1, -2, 0)
  // leads to (4, 3, 5).
  Tween hop =
      Tween::move(self, around - Vector3{x, y, z}, 0.4f).setEase(Ease::InOutSine).onComplete([me, counter] {
        if (me && counter) me->setParent(counter.get(), true);
      });
  // The local move's 0.4 s delay has to match the hop's length: local zero means the counter only
  // after the hop's completion has changed the parent.
  Sequence::create()
      .append(hop)
      .join(Tween::localMove(self, Vector3::zero(), 0.6f).setDelay(0.4f).setEase(Ease::InOutSine))
      .join(Tween::localRotate(self, Quaternion::identity(), 0.6f).setEase(Ease::InOutSine))
      .join(Tween::scale(self, Vector3::one(), 0.6f).setEase(Ease::InOutSine))
      .setTarget(self)
      .onComplete([me, manager] {
        if (manager) {
          manager->addCoins(1);
          manager->showCoins();
        }
        if (me) me->gameObject()->setActive(false);
        Haptics::play(HapticType::MediumImpact);
        Audio::play(soundCue::coin);
      })
      .setDelay(t);
}
