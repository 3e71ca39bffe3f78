/*
 * Fits a canvas to its camera and the screen, and maps screen points back onto it. In camera
 * space, place sizes the RectTransform to the screen in canvas units, then scales the transform so
 * that those units span the camera's view at planeDistance. The point queries go the other way,
 * casting a camera ray onto the canvas plane. Activation adds the canvas to the scene's UiSystem
 * or removes it, with registered_ keeping the two calls paired.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"
#include "platform/ui/rectTransform.h"
#include "platform/ui/uiSystem.h"
#include "platform/window/screen.h"

namespace platform {

Canvas::~Canvas() = default;

Camera* Canvas::camera() const {
  if (worldCamera && worldCamera->isActiveAndEnabled()) return worldCamera.get();
  return Camera::main();
}

float Canvas::scaleFactor() const {
  if (renderMode == CanvasRenderMode::WorldSpace) return 1;
  float rw = referenceResolution.x > 0 ? referenceResolution.x : 1;
  float rh = referenceResolution.y > 0 ? referenceResolution.y : 1;
  float m = Mathf::clamp01(matchWidthOrHeight);
  float lw = std::log2(Screen::width() / rw), lh = std::log2(Screen::height() / rh);
  // Blending logarithms weighs doubling and halving alike. For a 1080 x 1920 reference on a 2160 x
  // 1920 screen, lw is 1 and lh is 0, so a match of 0.5 gives 2^0.5, about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

// Adds the component when the object has none, so a call can change the object.
RectTransform* Canvas::rectTransform() {
  GameObject* go = gameObject();
  if (!go) return nullptr;
  if (auto* r = go->getComponent<RectTransform>()) return r;
  return go->addComponent<RectTransform>();
}

void Canvas::place() {
  if (renderMode != CanvasRenderMode::CameraSpace) return;
  Camera* cam = camera();
  RectTransform* rt = rectTransform();
  if (!cam || !rt) return;
  float s = scaleFactor();
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  Vector2 size{w / s, h / s};
  if (!(rt->sizeDelta().x == size.x && rt->sizeDelta().y == size.y) ||
      !(rt->pivot().x == 0.5f && rt->pivot().y == 0.5f)) {
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta(size);
  }
  Transform* camT = cam->transform();
  float d = planeDistance;
  // The height of a perspective view at distance d: a 60 degree field of view at 10 shows about
  // 11.55 units.
  float viewHeight = cam->orthographic ? 2 * cam->orthographicSize
                                       : 2 * d * std::tan(cam->fieldOfView * 0.5f * Mathf::deg2Rad);
  // The canvas is h / s units high, so its world height comes out as exactly viewHeight.
  float unit = viewHeight / h * s;  // world units per canvas unit
  Vector3 pos = camT->position() + camT->forward() * d;
  Quaternion rot = camT->rotation();
  Transform* t = transform();
  Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3::one();
  auto safe = [](float v) { return std::abs(v) > 1e-12f ? v : 1.0f; };
  // Dividing by the parent's scale cancels it, so the canvas keeps its world size under a scaled
  // parent. An axis scaled to nearly zero counts as 1 to avoid the division.
  Vector3 scale{unit / safe(parentScale.x), unit / safe(parentScale.y), unit / safe(parentScale.z)};
  // Writes only what changed, so a still camera leaves every version alone.
  if (!(t->position() == pos) || !(t->rotation() == rot)) t->setPositionAndRotation(pos, rot);
  Vector3 ls = t->localScale();
  if (!(ls.x == scale.x && ls.y == scale.y && ls.z == scale.z)) t->setLocalScale(scale);
}

bool Canvas::screenToWorldPoint(Vector2 screen, Vector3& world) const {
  Camera* cam = camera();
  if (!cam) return false;
  CameraRay ray = cam->screenPointToRay({screen.x, screen.y, 0});
  Transform* t = transform();
  Vector3 n = t->forward();
  Vector3 o = t->position();
  float denom = Vector3::dot(ray.direction, n);
  // The ray runs along the plane and has no single crossing point.
  if (std::abs(denom) < 1e-8f) return false;
  float dist = Vector3::dot(o - ray.origin, n) / denom;
  // The plane lies behind the ray's origin.
  if (dist < 0) return false;
  world = ray.getPoint(dist);
  return true;
}

bool Canvas::screenToCanvasPoint(Vector2 screen, Vector2& local) const {
  Vector3 w;
  if (!screenToWorldPoint(screen, w)) return false;
  Vector3 l = transform()->inverseTransformPoint(w);
  local = {l.x, l.y};
  return true;
}

void Canvas::onActivationChanged(bool active) {
  if (!scene()) return;
  UiSystem& ui = scene()->system<UiSystem>();
  if (active && !registered_) {
    // Called for its side effect: the RectTransform exists before the UI system learns of the
    // canvas.
    rectTransform();
    ui.addCanvas(this);
    registered_ = true;
  } else if (!active && registered_) {
    ui.removeCanvas(this);
    registered_ = false;
  }
}

void Canvas::onRemoved() {
  if (registered_ && scene())
    if (auto* ui = scene()->findSystem<UiSystem>()) ui->removeCanvas(this);
  // Cleared even when there is no scene or UiSystem to tell, so a later activation registers
  // again.
  registered_ = false;
}

GameObject* createUiObject(std::string name, Transform* parent, bool stretch) {
  // The current scene is used only without a parent; a parent that has no scene gives null.
  Scene* scene = parent ? parent->scene() : Scene::current();
  if (!scene) return nullptr;
  GameObject* go = scene->createObject(std::move(name), parent);
  auto* rt = go->addComponent<RectTransform>();
  if (stretch)
    rt->stretch();
  else
    rt->refresh();
  return go;
}

}  // namespace platform
