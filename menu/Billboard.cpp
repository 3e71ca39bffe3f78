/*
 * Aims the object at a point one camera-forward step from its own position, so it parallels the
 * view direction.
 */
#include "menu/Billboard.h"

#include "platform/render/camera.h"
#include "platform/scene/gameObject.h"

using namespace platform;

void Billboard::start() {
  if (cam) return;
  if (Camera* main = Camera::main()) cam = main->transform();
}

void Billboard::lateUpdate() {
  if (!cam) return;
  transform()->lookAt(transform()->position() + cam->forward(), Vector3::up());
}
