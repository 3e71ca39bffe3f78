#pragma once
// Camera: looks along its transform's forward axis (+z), up along its up axis. Perspective by
// default; orthographic with orthographicSize = half the view's height in world units. The
// aspect follows what it draws into: the screen, or its targetTexture.
//
// Screen points are pixels from the bottom-left corner (x right, y up) plus a depth z: world
// units in front of the camera, along its forward axis.
//   Vector3 s = cam->worldToScreenPoint(p);        // s.z = depth of p
//   Vector3 w = cam->screenToWorldPoint({x, y, s.z});
//   Camera* main = Camera::main();                 // the enabled camera tagged "MainCamera"
#include "platform/core/matrix.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"
#include "platform/scene/component.h"

namespace platform {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

struct CameraRay {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public Component {
 public:
  Camera() = default;

  bool orthographic = false;
  float orthographicSize = 5;
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  int cullingMask = -1;  // layer bits this camera draws
  float depth = 0;       // cameras draw from the lowest depth up
  RenderTexturePtr targetTexture;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;

  // The first enabled, active camera tagged "MainCamera" in the current scene; null if none.
  static Camera* main();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // World to view space (looking down -z, as the GPU expects) and the projection.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Vector3 worldToScreenPoint(Vector3 world) const;
  Vector3 screenToWorldPoint(Vector3 screen) const;
  // Viewport points: (0, 0) bottom-left to (1, 1) top-right, z as for screen points.
  Vector3 worldToViewportPoint(Vector3 world) const;
  Vector3 viewportToWorldPoint(Vector3 viewport) const;
  Vector3 screenToViewportPoint(Vector3 screen) const;
  Vector3 viewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the screen point, into the scene.
  CameraRay screenPointToRay(Vector3 screen) const;

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;

 private:
  void refreshRegistration();
  bool enabled_ = true;
  bool live_ = false;  // the object is in the live world, as the scene last told us
  bool registered_ = false;
};

}  // namespace platform
