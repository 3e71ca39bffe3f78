#pragma once
// Canvas: the root of a tree of UI elements (objects with a RectTransform and graphics).
//   - CameraSpace: a plane in front of a camera (the main camera unless one is given) at
//     planeDistance, re-placed and rescaled every frame so that its reference resolution fills
//     the screen, whatever the camera's orthographic size or field of view. Its elements have
//     real world positions under the screen points they show at, so a world object can fly to
//     one and be parented under it; a 3D model under an element is drawn in place, lit and
//     outlined like the world, in front of the world. Drawn after the world, with its own depth.
//   - WorldSpace: an ordinary object of the scene, placed, turned and scaled by its Transform
//     (a bar above a character); drawn after the world and hidden behind what is nearer.
//
//   GameObject* ui = scene.createObject("Canvas");
//   Canvas* canvas = ui->addComponent<Canvas>();       // camera space, 1080 x 1920, match 0.5
//   GameObject* label = createUiObject("Label", ui->transform());
//
// The reference resolution fills the screen by matching its width (0), its height (1), or a
// logarithmic blend of both (matchWidthOrHeight), as the scale factor (screen pixels per
// canvas unit) says.
#include <string>

#include "platform/core/vector.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {

class RectTransform;
class GameObject;
class Transform;

enum class CanvasRenderMode { CameraSpace, WorldSpace };

class Canvas final : public Component {
 public:
  Canvas() = default;
  explicit Canvas(CanvasRenderMode mode) : renderMode(mode) {}
  ~Canvas() override;

  CanvasRenderMode renderMode = CanvasRenderMode::CameraSpace;
  Ref<Camera> worldCamera;  // camera space: the camera in front of which it sits
  float planeDistance = 10;
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0.5f;
  // Canvases draw from the lowest order up; camera-space ones after world-space ones.
  int sortingOrder = 0;

  // The camera it draws with and maps screen points through (its worldCamera, else the main).
  Camera* camera() const;
  // Screen pixels per canvas unit (camera space); 1 in world space.
  float scaleFactor() const;
  RectTransform* rectTransform();
  // Camera space: puts the canvas in front of its camera and sizes it to the screen, now.
  void place();

  // A screen point on the canvas plane, in the canvas's local units; false when the point's
  // ray misses the plane (or there is no camera).
  bool screenToCanvasPoint(Vector2 screen, Vector2& local) const;
  // The same point in world space.
  bool screenToWorldPoint(Vector2 screen, Vector3& world) const;

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;

 private:
  bool registered_ = false;
};

// A new object with a RectTransform under `parent` (stretched over it when `stretch`).
GameObject* createUiObject(std::string name, Transform* parent, bool stretch = false);

}  // namespace platform
