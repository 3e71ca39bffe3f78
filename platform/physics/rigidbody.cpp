/*
 * Joins a body to its scene's physics world and moves it one step at a time. Activation joins;
 * deactivation, removal and destruction leave, each guarded by world_, which nothing here writes.
 * Requested moves wait in the pending fields until step() applies them, ahead of any velocity.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/core/mathf.h"
#include "platform/physics/world.h"
#include "platform/scene/scene.h"

namespace platform {

Rigidbody::~Rigidbody() {
  if (world_) world_->removeBody(this);
}

Vector3 Rigidbody::position() const { return transform()->position(); }
void Rigidbody::setPosition(Vector3 p) { transform()->setPosition(p); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }
void Rigidbody::setRotation(Quaternion q) { transform()->setRotation(q); }

void Rigidbody::movePosition(Vector3 p) {
  pendingPosition_ = p;
  hasPendingPosition_ = true;
}

void Rigidbody::moveRotation(Quaternion q) {
  pendingRotation_ = q;
  hasPendingRotation_ = true;
}

void Rigidbody::onActivationChanged(bool activeInHierarchy) {
  if (activeInHierarchy && !removed_ && !world_ && scene()) {
    scene()->system<PhysicsWorld>().addBody(this);
  } else if (!activeInHierarchy && world_) {
    // A move asked for before the object went away does not wait for its return.
    hasPendingPosition_ = hasPendingRotation_ = false;
    world_->removeBody(this);
  }
}

// Sets removed_ so that a later activation cannot join the world again.
void Rigidbody::onRemoved() {
  removed_ = true;
  if (world_) world_->removeBody(this);
}

void Rigidbody::step(float dt, Vector3 gravity) {
  Transform* t = transform();
  if (hasPendingPosition_) {
    hasPendingPosition_ = false;
    t->setPosition(pendingPosition_);
  }
  if (hasPendingRotation_) {
    hasPendingRotation_ = false;
    t->setRotation(pendingRotation_);
  }
  // Comes after the pending moves, so kinematic bodies still get those; the negated test also
  // stops a NaN dt.
  if (kinematic_ || !(dt > 0)) return;
  if (useGravity_) velocity_ += gravity * dt;
  // The factor stays between 0 and 1, so strong drag cannot reverse the motion: drag 5 with dt
  // 0.02 gives 1 / 1.1, about 0.91.
  if (drag_ > 0) velocity_ *= 1.0f / (1.0f + dt * drag_);
  if (angularDrag_ > 0) angularVelocity_ *= 1.0f / (1.0f + dt * angularDrag_);
  // Untouched poses stay untouched, so resting bodies do not make their colliders re-read.
  if (velocity_.sqrMagnitude() > 0) t->setPosition(t->position() + velocity_ * dt);
  float w = angularVelocity_.magnitude();
  if (w > 0) {
    // The turn goes on the left, so its axis is a world one; pi radians per second over 0.02 s
    // makes 3.6 degrees.
    Quaternion turn = Quaternion::angleAxis(w * dt * Mathf::rad2Deg, angularVelocity_ / w);
    t->setRotation(turn * t->rotation());
  }
}

}  // namespace platform
