/*
 * update samples the input into touching and direction, and fixedUpdate turns them into a
 * velocity; the fields carry the input across because frames and physics steps need not coincide.
 */
#include "prototype/player.h"

#include <cmath>

#include "platform/core/mathf.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/scene/gameObject.h"

using namespace platform;

namespace crowdPainting {

void player::start() {
  Time::setTargetFrameRate(60);
  rb = getComponent<Rigidbody>();
}

void player::update() {
  if (Input::getMouseButtonDown(0)) touching = true;
  if (Input::getMouseButtonUp(0)) touching = false;
  direction = Vector3(Input::getAxis("Horizontal"), Input::getAxis("Vertical"), 0);
  // At rest the facing is kept: atan2(0, 0) is 0 and would swing the character back to +z. A push
  // to the right, (1, 0), gives a yaw of 90.
  if (direction.magnitude() > Mathf::epsilon) {
    // The joystick's up is the world's +z: its vertical axis plays the part of z here.
    const float yaw = std::atan2(direction.x, direction.y) * 57.29578f;
    transform()->setRotation(Quaternion::lerp(transform()->rotation(), Quaternion::euler(0, yaw, 0),
                                              Time::deltaTime() * rotationSpeed));
  }
}

void player::fixedUpdate() {
  if (!rb) return;
  if (!touching) {
    rb->setVelocity(Vector3::zero());
    return;
  }
  const Vector3 wanted = transform()->forward() * speed * direction.magnitude();
  // speed is also the blend rate: at 5, a 0.02 s step closes 0.1 of the gap.
  rb->setVelocity(Vector3::lerp(rb->velocity(), wanted, Time::deltaTime() * speed));
}

}  // namespace crowdPainting
