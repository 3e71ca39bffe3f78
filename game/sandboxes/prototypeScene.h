#pragma once
// The crowd-painting prototype: `./play --scene prototype`. A floor that is a paint canvas, a
// joystick character on a rigid body (press and hold, then steer), wanderers walking a
// navigation mesh built at run time among way points and a few obstacles, a camera that
// follows the character, a frame-rate label and the floating joystick; every character is a
// brush, so their walks paint the floor. The N key shows the navigation mesh.
//
// Its tunables are in assets/Prototype/scene.json (loadPrototypeSettings checks them).
#include <optional>
#include <string>
#include <vector>

#include "game/content/content.h"
#include "platform/scene/scene.h"

namespace grazers {

struct PrototypeObstacle {
  FieldPoint position;
  FieldPoint size{2, 2};
  float height = 2;
  float yaw = 0;
  PLATFORM_JSON_RECORD_MEMBERS(PrototypeObstacle, position, size, height, yaw)
};

struct PrototypeSettings {
  float floorSize = 40;  // the square floor's side, centred on the origin
  List<PrototypeObstacle> obstacles;
  List<FieldPoint> wayPoints;
  int wanderers = 30;
  float wandererSpeed = 3;
  float wanderTimer = 4;
  float stopDistance = 1;
  float playerSpeed = 6;
  float rotationSpeed = 8;
  float cameraSpeed = 4;
  List<float> cameraOffset{{0, 16, -11}};
  int paintResolution = 1024;
  float brushSize = 3.5f;  // a 32-pixel brush image stamps 2 * 32 / brushSize pixels
  HexColor floorColor{{0.93f, 0.90f, 0.84f, 1}};
  HexColor paintColor{{0.16f, 0.36f, 0.86f, 1}};
  HexColor playerColor{{0.95f, 0.55f, 0.20f, 1}};
  HexColor wandererColor{{0.55f, 0.78f, 0.50f, 1}};
  HexColor obstacleColor{{0.62f, 0.58f, 0.66f, 1}};
  HexColor background{{0.20f, 0.22f, 0.27f, 1}};
  PLATFORM_JSON_RECORD_MEMBERS(PrototypeSettings, floorSize, obstacles, wayPoints, wanderers, wandererSpeed,
                               wanderTimer, stopDistance, playerSpeed, rotationSpeed, cameraSpeed,
                               cameraOffset, paintResolution, brushSize, floorColor, paintColor, playerColor,
                               wandererColor, obstacleColor, background)
};

// Reads and checks the settings resource; nothing, with the reason (file and member), when it
// is missing or out of range.
std::optional<PrototypeSettings> loadPrototypeSettings(std::string& error,
                                                       std::string_view resource = "Prototype/scene");

// Builds the scene; call from a scene builder.
void buildPrototypeScene(platform::Scene& scene, const PrototypeSettings& settings);

}  // namespace grazers
