/*
 * Builds a small playable field from a level text. The text is laid out once just to count rows
 * and columns, the camera backs off until that area fits, and then the cutter receives the same
 * text together with the grazer's transform. The grazer's reach is shared state: SandboxGrazer
 * changes it on the player component and rescales the ring to match. Framing assumes cells one
 * unit wide, as set on the cutter.
 */
#include "game/sandboxes/fieldSandbox.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animals/player.h"
#include "field/cutter.h"
#include "field/soilChunk.h"
#include "game/looks/fieldLooks.h"
#include "game/looks/fieldShaders.h"
#include "game/looks/shapes.h"
#include "platform/core/core.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace grazers {

using namespace platform;

namespace {

// Steers the grazer with the joystick axes, relative to the camera's yaw so that pushing up
// walks away from the viewer, and lets the keys change its reach.
class SandboxGrazer : public Behaviour {
 public:
  float speed = 3;
  Ref<Transform> marker;  // scaled to show the reach
  Ref<player> grazer;

  // The builder fills marker and grazer after adding this component, so the first scaling of the
  // ring waits for start().
  void start() override { showReach(); }

  void update() override {
    Vector3 input{Input::getAxis("Horizontal"), 0, Input::getAxis("Vertical")};
    // A full diagonal (1, 1) has squared length 2 and is cut to length 1, so it is no faster than
    // a straight push; a half push keeps its length and walks slower.
    if (input.sqrMagnitude() > 1) input = input.normalized();
    Vector3 step = Quaternion::euler(0, 45, 0) * input * (speed * Time::deltaTime());
    // A zero step gives lookRotation no direction, so an idle grazer keeps the way it last faced.
    if (step.sqrMagnitude() > 0) {
      transform()->setPosition(transform()->position() + step);
      transform()->setRotation(Quaternion::lookRotation(step));
    }
    float r = grazer ? grazer->grazzingRadius : 0;
    if (Input::getKeyDown(KeyCode::Plus) || Input::getKeyDown(KeyCode::Equals) ||
        Input::getKeyDown(KeyCode::KeypadPlus))
      setReach(r + 0.1f);
    if (Input::getKeyDown(KeyCode::Minus) || Input::getKeyDown(KeyCode::KeypadMinus)) setReach(r - 0.1f);
  }

 private:
  void setReach(float r) {
    if (!grazer) return;
    // Steps of 0.1 stop at the ends: from 0.35, three presses of minus give 0.25, 0.15, then 0.1
    // rather than 0.05.
    grazer->grazzingRadius = std::clamp(r, 0.1f, 3.0f);
    Log::info("grazing reach " + std::to_string(grazer->grazzingRadius));
    showReach();
  }
  void showReach() {
    if (marker && grazer) {
      float d = grazer->grazzingRadius * 2;
      marker->setLocalScale({d, 0.05f, d});
    }
  }
};

}  // namespace

// The yaw must equal the 45 degrees in SandboxGrazer::update, or pushing up no longer walks
// straight away from the viewer.
Quaternion sandboxCameraRotation() { return Quaternion::euler(50, 45, 0); }

void buildFieldSandbox(Scene& scene, const FieldSandboxSettings& settings) {
  // Field size in cells, to frame the camera.
  int rows = 0, cols = 0;
  {
    auto layout = field::layoutCells(std::string_view(settings.levelText), 1, 1);
    for (const auto& cell : layout) {
      // Indices start at 0, so a largest column of 7 means 8 columns; an empty layout leaves both
      // counts 0.
      cols = std::max(cols, cell.column + 1);
      rows = std::max(rows, cell.row + 1);
    }
  }
  Vector3 centre{cols * 0.5f, 1, rows * 0.5f};

  auto grass = std::make_shared<Material>(grazers::grassShader());
  grass->name = "grass";
  auto grassY = std::make_shared<Material>(grazers::grassShader());
  grassY->name = "grass y";
  grassY->setColor("_Color", {0.85f, 1.0f, 0.55f, 1});
  auto grassZ = std::make_shared<Material>(grazers::grassShader());
  grassZ->name = "grass z";
  grassZ->setColor("_Color", {0.7f, 0.95f, 0.85f, 1});
  auto wall = std::make_shared<Material>(grazers::soilShader());
  wall->name = "soil";

  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  cam->fieldOfView = 50;
  cam->backgroundColor = {0.42f, 0.31f, 0.22f, 1};
  // Back off along the view direction until the whole field fits the narrower of the two view
  // angles (the width, on a portrait screen), with a little margin.
  float extent = std::hypot(float(rows), float(cols)) * 0.5f + 0.5f;
  float halfV = std::tan(cam->fieldOfView * 0.5f * Mathf::deg2Rad);
  float halfNarrow = std::min(halfV, halfV * cam->aspect());
  // Six rows by eight columns give an extent of 5.5; at 50 degrees halfV is about 0.466, an aspect
  // of 0.5 narrows that to 0.233, and the camera stands about 24.8 units away.
  float distance = extent / halfNarrow * 1.05f;
  // Set before the position, which reads forward() from this rotation.
  camObj->transform()->setRotation(sandboxCameraRotation());
  camObj->transform()->setPosition(centre - camObj->transform()->forward() * distance);

  GameObject* soil = scene.createObject("soil");

  GameObject* grazerObj = scene.createObject("Grazer");
  grazerObj->transform()->setPosition(centre);
  auto* grazer = grazerObj->addComponent<player>();
  grazer->grazzingRadius = settings.grazerRadius;
  auto toon = std::make_shared<Material>(Shaders::toon());
  toon->setColor("_Color", {0.95f, 0.93f, 0.88f, 1});
  toon->setFloat("_Outline", 0.04f);
  GameObject* body = scene.createObject("body", grazerObj->transform());
  body->transform()->setLocalPosition({0, 0.45f, 0});
  body->transform()->setLocalScale({0.5f, 0.9f, 0.5f});
  body->addComponent<MeshFilter>(shapes::cylinder(16));
  body->addComponent<MeshRenderer>(toon);
  auto ring = std::make_shared<Material>(Shaders::toon());
  ring->setColor("_Color", {0.95f, 0.75f, 0.2f, 1});
  GameObject* reach = scene.createObject("reach", grazerObj->transform());
  reach->transform()->setLocalPosition({0, 1.02f, 0});
  reach->addComponent<MeshFilter>(shapes::ring(32, 0.85f));
  reach->addComponent<MeshRenderer>(ring);
  auto* steer = grazerObj->addComponent<SandboxGrazer>();
  steer->speed = settings.grazerSpeed;
  steer->marker = reach->transform();
  steer->grazer = grazer;

  GameObject* cutObj = scene.createObject("cutter");
  cutObj->tag = "manager";
  auto* c = cutObj->addComponent<cutter>();
  c->soilParent = soil->transform();
  // The place in this list is the template number a level letter picks: y takes 1 and z takes 2.
  c->soilPrefab = {chunkTemplate(0, grass, wall), chunkTemplate(1, grassY, wall),
                   chunkTemplate(2, grassZ, wall)};
  c->chunkWidth = 1;
  c->chunkHeight = 1;
  c->chunkDepth = 1;
  c->layerMask = 1 << kChunkLayer;
  c->levels = {settings.levelText};
  c->cutters = {grazerObj->transform()};
}

}  // namespace grazers
