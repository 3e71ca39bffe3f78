/*
 * Turns a camera's transform and lens settings into view and projection matrices, and converts
 * points between world, viewport and screen space. The screen conversions are the viewport ones
 * scaled by the pixel size of whatever the camera draws into, and rays are built from two such
 * conversions. The rest keeps the renderer's camera list in step with the enabled flag and the
 * object's activation, and the search for the main camera walks that list.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/window/screen.h"

namespace platform {

void Camera::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  refreshRegistration();
}

bool Camera::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

void Camera::onActivationChanged(bool activeInHierarchy) {
  live_ = activeInHierarchy;
  refreshRegistration();
}

// Clears live_ before the early return, so a later setEnabled cannot register a removed camera.
// The flag registered_ is dropped even when no scene or renderer is left to tell.
void Camera::onRemoved() {
  live_ = false;
  if (!registered_) return;
  if (Scene* s = scene())
    if (auto* r = s->findSystem<Renderer>()) r->removeCamera(this);
  registered_ = false;
}

void Camera::refreshRegistration() {
  bool want = enabled_ && live_;
  // Acts only on a change, so a camera is not added or removed twice. Without a scene registered_
  // stays as it was, and a later call can still catch up.
  if (want == registered_ || !scene()) return;
  Renderer& r = scene()->system<Renderer>();
  if (want)
    r.addCamera(this);
  else
    r.removeCamera(this);
  registered_ = want;
}

Camera* Camera::main() {
  Scene* s = Scene::current();
  if (!s) return nullptr;
  Renderer* r = s->findSystem<Renderer>();
  if (!r) return nullptr;
  // Registered cameras are already enabled and live, so only the tag is left to check; the first
  // match in the renderer's order wins.
  for (Camera* c : r->cameras())
    if (c->gameObject()->compareTag("MainCamera")) return c;
  return nullptr;
}

int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
  Transform* t = transform();
  // Scale plays no part in a camera's view; the z flip turns the left-handed world into the
  // GPU's view space, which looks down -z.
  Matrix4x4 camToWorld = Matrix4x4::trs(t->position(), t->rotation(), Vector3::one());
  return Matrix4x4::scale({1, 1, -1}) * camToWorld.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  float a = aspect();
  float n = nearClipPlane, f = farClipPlane;
  // Written as a negation so that a NaN also lands here. Near 0.3 with far 0.3 gives far 0.31,
  // which keeps the depth range from being empty.
  if (!(f > n)) f = n + 0.01f;
  if (orthographic) {
    float h = orthographicSize;
    return Matrix4x4::ortho(-h * a, h * a, -h, h, n, f);
  }
  float fov = Mathf::clamp(fieldOfView, 0.01f, 179.0f);
  return Matrix4x4::perspective(fov, a, n > 0 ? n : 0.01f, f);
}

Vector3 Camera::worldToViewportPoint(Vector3 world) const {
  Vector3 v = worldToCameraMatrix().multiplyPoint3x4(world);
  float depth = -v.z;
  float a = aspect();
  float halfH, halfW;
  if (orthographic) {
    halfH = orthographicSize;
    halfW = halfH * a;
  } else {
    // Points behind the camera mirror through it, as a projection does; a point in the camera's
    // own plane has no screen position, so it maps far off screen rather than dividing by zero.
    float d = std::fabs(depth) > 1e-7f ? depth : 1e-7f;
    halfH = d * std::tan(Mathf::clamp(fieldOfView, 0.01f, 179.0f) * Mathf::deg2Rad * 0.5f);
    halfW = halfH * a;
  }
  // With a 90 degree view, aspect 1 and depth 10, halfH is 10, so a view x of 5 becomes 5 / 10 *
  // 0.5 + 0.5 = 0.75.
  return {v.x / halfW * 0.5f + 0.5f, v.y / halfH * 0.5f + 0.5f, depth};
}

Vector3 Camera::viewportToWorldPoint(Vector3 vp) const {
  float a = aspect();
  float depth = vp.z;
  float halfH = orthographic
                    ? orthographicSize
                    : depth * std::tan(Mathf::clamp(fieldOfView, 0.01f, 179.0f) * Mathf::deg2Rad * 0.5f);
  float halfW = halfH * a;
  Vector3 view{(vp.x * 2 - 1) * halfW, (vp.y * 2 - 1) * halfH, -depth};
  Transform* t = transform();
  // The inverse of worldToCameraMatrix without a matrix inversion: the z flip undoes itself, so it
  // is simply applied first.
  Matrix4x4 camToWorld =
      Matrix4x4::trs(t->position(), t->rotation(), Vector3::one()) * Matrix4x4::scale({1, 1, -1});
  return camToWorld.multiplyPoint3x4(view);
}

Vector3 Camera::screenToViewportPoint(Vector3 s) const {
  return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

Vector3 Camera::viewportToScreenPoint(Vector3 v) const {
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const {
  return viewportToScreenPoint(worldToViewportPoint(world));
}

Vector3 Camera::screenToWorldPoint(Vector3 screen) const {
  return viewportToWorldPoint(screenToViewportPoint(screen));
}

CameraRay Camera::screenPointToRay(Vector3 screen) const {
  Vector3 vp = screenToViewportPoint(screen);
  Vector3 nearPoint = viewportToWorldPoint({vp.x, vp.y, nearClipPlane});
  if (orthographic) return {nearPoint, transform()->forward().normalized()};
  // Any second depth on the same line of sight would do; one unit past the near plane keeps the
  // two points apart even when the near distance is zero.
  Vector3 farPoint = viewportToWorldPoint({vp.x, vp.y, nearClipPlane + 1.0f});
  return {nearPoint, (farPoint - nearPoint).normalized()};
}

}  // namespace platform
