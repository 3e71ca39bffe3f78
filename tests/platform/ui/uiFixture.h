#pragma once
// A scene with an orthographic main camera and one camera-space canvas, driven frame by frame
// on the null backend (so the UI's drawing and uploads are counted without a GPU).
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace uitest {

using namespace platform;

inline std::string numbered(const char* prefix, int i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

struct UiScene : ::testing::Test {
  void SetUp() override {
    Time::reset();
    Screen::setSize(540, 960);
  }
  void TearDown() override { Screen::reset(); }

  void makeScene(CanvasRenderMode mode = CanvasRenderMode::CameraSpace) {
    scene = std::make_unique<Scene>();
    input = &scene->system<InputSystem>();
    renderer = &scene->system<Renderer>();
    GameObject* camObj = scene->createObject("Main Camera");
    camObj->tag = "MainCamera";
    cam = camObj->addComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 8;
    camObj->transform()->setPosition({3, 20, -5});
    camObj->transform()->setEulerAngles({60, 30, 0});
    GameObject* c = scene->createObject("Canvas");
    canvas = c->addComponent<Canvas>(mode);
    ui = &scene->system<UiSystem>();
    loop = std::make_unique<Runtime>(*scene, /*headless=*/false);
  }
  GameObject* element(const std::string& name, Transform* parent, Vector2 amin, Vector2 amax, Vector2 pivot,
                      Vector2 pos, Vector2 size) {
    GameObject* go = createUiObject(name, parent);
    go->getComponent<RectTransform>()->set(amin, amax, pivot, pos, size);
    return go;
  }
  void frame() { loop->frame(1.0f / 60); }
  // A pad button's press and release, a frame each.
  void padPress(PadButton b) {
    input->padButton(b, true);
    frame();
    input->padButton(b, false);
    frame();
  }
  // Where a world point shows on the screen.
  Vector2 screenOf(Vector3 world) const {
    Vector3 s = cam->worldToScreenPoint(world);
    return {s.x, s.y};
  }

  std::unique_ptr<Scene> scene;
  InputSystem* input = nullptr;
  Renderer* renderer = nullptr;
  Camera* cam = nullptr;
  Canvas* canvas = nullptr;
  UiSystem* ui = nullptr;
  std::unique_ptr<Runtime> loop;
};

}  // namespace uitest
