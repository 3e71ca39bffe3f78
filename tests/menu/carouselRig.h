#pragma once
// A level carousel in a real scene, seen by an orthographic camera straight above the x-z
// plane: 1 world unit is 48 pixels, the world origin is at the screen's centre (270, 480) and
// +z runs up the screen. The carousel object is its own `scroll`, resting at the origin with its
// cards 3 units apart along z (card i at local z = 3 i), and the marker sits at the origin: the
// carousel rests on card i when its z is -3 i.
#include <string>
#include <vector>

#include "menu/zScrollController.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/window/screen.h"

namespace menutest {

using namespace platform;

inline constexpr float kCardStep = 3;

// Class-wide values start every test as at program start.
inline void resetClassWide() {
  zScrollController::selectedIndex = 0;
  zScrollController::onSelectionChanged.clear();
}

// prefix followed by the number (built up this way, as "text" + std::to_string trips a false
// warning of the compiler).
inline std::string numbered(const char* prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}
inline std::string decimal(int n) { return numbered("", n); }

struct CarouselRig {
  Camera* cam = nullptr;
  zScrollController* carousel = nullptr;
  Transform* marker = nullptr;

  // Builds the camera, the marker and the carousel with `cards` cards in `scene`.
  CarouselRig(Scene& scene, int cards) {
    GameObject* c = scene.createObject("Main Camera");
    c->tag = "MainCamera";
    cam = c->addComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 10;
    c->transform()->setPosition({0, 20, 0});
    c->transform()->setRotation(Quaternion::euler(90, 0, 0));

    marker = scene.createObject("snap")->transform();
    GameObject* s = scene.createObject("scroll");
    auto* box = s->addComponent<BoxCollider>();
    box->setSize({2, 1, kCardStep * cards});
    box->setCenter({0, 0, kCardStep * (cards - 1) / 2});
    for (int i = 0; i < cards; ++i)
      scene.createObject(decimal(i), s->transform())->transform()->setLocalPosition({0, 0, kCardStep * i});
    carousel = s->addComponent<zScrollController>();
    carousel->cam = cam;
    carousel->scroll = s->transform();
    carousel->snapObject = marker;
    carousel->clampZ = {-kCardStep * (cards - 1), 0};
    Physics::syncTransforms();
  }

  Transform* scroll() const { return carousel->transform(); }
  float z() const { return scroll()->position().z; }
  static Vector2 screenOf(float x, float z) { return {270 + x * 48, 480 + z * 48}; }
};

}  // namespace menutest
