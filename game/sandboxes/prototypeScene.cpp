/*
 * Reads a set of tunables, rejects the first one out of range, and builds a playable scene from
 * the rest. The builder relies on those checks, for it indexes the camera offset and sizes
 * textures without testing them again. Its order matters: floor and obstacles get their colliders
 * first, the navigation mesh is built from them, and wanderers are then placed on that mesh. Each
 * character carries a child named "Brush" that is registered with the one PaintManager on the
 * floor, which is how walking leaves paint.
 */
#include "game/sandboxes/prototypeScene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "field/PaintManager.h"
#include "game/looks/shapes.h"
#include "game/scenes/uiParts.h"
#include "platform/core/core.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/services/resources.h"
#include "platform/ui/ui.h"
#include "prototype/crowdPainting.h"

namespace grazers {

using namespace platform;

namespace {

// The floor: one quad over the whole square, texture coordinates 0..1 across it, so that its
// ray hits give the paint canvas's coordinates directly.
MeshPtr floorMesh(float side) {
  const float h = side * 0.5f;
  auto m = std::make_shared<Mesh>("floor");
  // Both triangles, 0-1-2 and 0-2-3, run in the order whose cross product points up, in agreement
  // with the normals; swapping two corners would turn a face downwards.
  m->setVertices({{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}});
  m->setNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
  // The corner at (-h, -h) is (0, 0) and the one at (h, h) is (1, 1), so on a floor of side 40 the
  // point x = 10, z = 0 has coordinates (0.75, 0.5).
  m->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  m->setTriangles({0, 1, 2, 0, 2, 3});
  m->recalculateBounds();
  return m;
}

// A round brush with a soft rim, in the paint colour.
Texture2DPtr brushImage(Color paint) {
  constexpr int n = 32;
  auto tex = std::make_shared<Texture2D>(n, n, Color32{0, 0, 0, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Sampling pixel centres keeps the brush symmetric: column 0 lies at -0.96875 and column 31
      // at +0.96875.
      const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Full strength up to 0.75 of the radius, then a straight fall to 0 at the rim. At r = 0.875
      // this gives 0.5, stored as 0.425 after the 0.85 below; in the corners r exceeds 1 and the
      // clamp holds alpha at 0.
      const float a = std::clamp((1.0f - r) / 0.25f, 0.0f, 1.0f);
      tex->setPixel(x, y, Color32::from(Color(paint.r, paint.g, paint.b, a * 0.85f)));
    }
  tex->apply();
  return tex;
}

MaterialPtr toon(Color c, float outline) {
  auto m = std::make_shared<Material>(Shaders::toon());
  m->setColor("_Color", c);
  m->setFloat("_Outline", outline);
  return m;
}

// A character's body (a short cylinder with a nose showing where it faces) and the brush point
// above its feet that paints the floor under it.
Transform* character(Scene& scene, const std::string& name, Vector3 at, const MaterialPtr& look,
                     const MeshPtr& body, const MeshPtr& nose) {
  GameObject* go = scene.createObject(name);
  go->transform()->setPosition(at);
  GameObject* b = scene.createObject("body", go->transform());
  // Half the height of 1.2, so the origin of the character is at its feet; the player's capsule
  // uses the same centre.
  b->transform()->setLocalPosition({0, 0.6f, 0});
  b->transform()->setLocalScale({0.8f, 1.2f, 0.8f});
  b->addComponent<MeshFilter>(body);
  b->addComponent<MeshRenderer>(look);
  GameObject* n = scene.createObject("nose", go->transform());
  // Forward is +z, and 0.4 is half the body's width, so the nose sits on its rim.
  n->transform()->setLocalPosition({0, 0.8f, 0.4f});
  n->transform()->setLocalScale({0.25f, 0.25f, 0.25f});
  n->addComponent<MeshFilter>(nose);
  n->addComponent<MeshRenderer>(look);
  // Above the floor and below nothing else: its ray down meets the canvas.
  GameObject* brush = scene.createObject("Brush", go->transform());
  brush->transform()->setLocalPosition({0, 1, 0});
  // Callers add their components to this object and look up its "Brush" child by name, so that
  // name must match in both places.
  return go->transform();
}

}  // namespace

// Fills error and returns nothing at the first failure, be it a missing file, an unreadable one,
// bad JSON or a value out of range. On success error is left as it was.
std::optional<PrototypeSettings> loadPrototypeSettings(std::string& error, std::string_view resource) {
  auto file = Resources::find(resource);
  if (!file) {
    error = "the prototype's settings " + std::string(resource) + " are missing from the assets folder " +
            Resources::assetsDirectory().string();
    return std::nullopt;
  }
  std::optional<PrototypeSettings> s;
  try {
    std::string why;
    auto text = Resources::readFile(*file, &why, std::size_t{1} << 20);
    if (!text) {
      error = why;
      return std::nullopt;
    }
    s = Json::parse<PrototypeSettings>(*text, file->string());
  } catch (const JsonError& e) {
    error = e.what();
    return std::nullopt;
  }
  // Returning nullopt lets each check fail in a single return statement; the message reads like:
  // path: member "wayPoints[3]" lies off the floor.
  auto bad = [&](const std::string& member, const std::string& why) {
    error = file->string() + ": member \"" + member + "\" " + why;
    return std::nullopt;
  };
  // lo < v <= hi
  auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v > lo && v <= hi; };
  // Written as a negated range so that NaN, for which every comparison is false, is rejected too;
  // testing for below 8 or above 400 would let it through.
  if (!(s->floorSize >= 8 && s->floorSize <= 400)) return bad("floorSize", "must be from 8 to 400");
  if (s->wanderers < 0 || s->wanderers > 2000) return bad("wanderers", "must be from 0 to 2000");
  // An empty list is accepted when there are no wanderers, since nobody needs a place to start.
  if (s->wanderers > 0 && s->wayPoints.empty()) return bad("wayPoints", "must name at least one point");
  if (s->wayPoints.size() > 200) return bad("wayPoints", "holds at most 200 points");
  if (s->obstacles.size() > 200) return bad("obstacles", "holds at most 200 obstacles");
  // The floor is centred on the origin, so a side of 40 allows coordinates from -20 to 20, edges
  // included.
  const float h = s->floorSize * 0.5f;
  for (std::size_t i = 0; i < s->wayPoints.size(); ++i)
    if (std::fabs(s->wayPoints[i].x) > h || std::fabs(s->wayPoints[i].z) > h)
      return bad("wayPoints[" + std::to_string(i) + "]", "lies off the floor");
  for (std::size_t i = 0; i < s->obstacles.size(); ++i) {
    const PrototypeObstacle& o = s->obstacles[i];
    const std::string at = "obstacles[" + std::to_string(i) + "]";
    // Just the centre is held to the floor, so a wide or turned box may reach over the edge.
    if (std::fabs(o.position.x) > h || std::fabs(o.position.z) > h)
      return bad(at + ".position", "lies off the floor");
    if (!within(o.size.x, 0, s->floorSize) || !within(o.size.z, 0, s->floorSize))
      return bad(at + ".size", "must be above 0 and at most the floor's size on each side");
    if (!within(o.height, 0, 100)) return bad(at + ".height", "must be above 0 and at most 100");
    if (!(o.yaw >= -360 && o.yaw <= 360)) return bad(at + ".yaw", "must be from -360 to 360");
  }
  // Must come before the loop below and before the builder, both of which read elements 0 to 2.
  if (s->cameraOffset.size() != 3) return bad("cameraOffset", "must be [x, y, z]");
  for (std::size_t i = 0; i < 3; ++i)
    if (!(std::fabs(s->cameraOffset[i]) <= 1000))
      return bad("cameraOffset[" + std::to_string(i) + "]", "must be from -1000 to 1000");
  if (s->paintResolution < 16 || s->paintResolution > Texture::maxSize)
    return bad("paintResolution", "must be from 16 to " + std::to_string(Texture::maxSize));
  if (!within(s->brushSize, 0, 100)) return bad("brushSize", "must be above 0 and at most 100");
  // The names are the JSON members as they appear in the error message, so a renamed setting must
  // be renamed here as well.
  const std::pair<const char*, float> rates[] = {{"playerSpeed", s->playerSpeed},
                                                 {"wandererSpeed", s->wandererSpeed},
                                                 {"cameraSpeed", s->cameraSpeed},
                                                 {"rotationSpeed", s->rotationSpeed},
                                                 {"wanderTimer", s->wanderTimer}};
  for (const auto& [member, v] : rates)
    if (!within(v, 0, 1000)) return bad(member, "must be above 0 and at most 1000");
  // Zero is allowed here, unlike the rates above, which must be positive.
  if (!(s->stopDistance >= 0 && s->stopDistance <= 100)) return bad("stopDistance", "must be from 0 to 100");
  return s;
}

// Expects settings that passed loadPrototypeSettings. The paint manager is made before any
// character because each one adds its brush to it.
void buildPrototypeScene(Scene& scene, const PrototypeSettings& s) {
  const MeshPtr cylinder = shapes::cylinder(20), cube = shapes::box();

  // The level: the floor and the obstacles, which the navigation surface collects.
  GameObject* level = scene.createObject("Level");
  GameObject* floor = scene.createObject("Floor", level->transform());
  MeshPtr floorShape = floorMesh(s.floorSize);
  floor->addComponent<MeshFilter>(floorShape);
  auto floorLook = std::make_shared<Material>(Shaders::unlitTexture());
  floorLook->setColor("_Color", s.floorColor);
  floor->addComponent<MeshRenderer>(floorLook);
  // The collider shares the drawn mesh, so a ray hit returns the texture coordinates of the very
  // spot that is seen.
  floor->addComponent<MeshCollider>()->setSharedMesh(floorShape);
  auto* paint = floor->addComponent<PaintManager>();
  paint->resolution = s.paintResolution;
  paint->baseColor = Color::white();  // the floor's own colour shows through unpainted paper
  paint->PaintBrush = brushImage(s.paintColor);
  // Square and of the same resolution as given to the manager above, so the two must change
  // together.
  paint->paintRT = std::make_shared<RenderTexture>(s.paintResolution, s.paintResolution);
  paint->brushSize = s.brushSize;

  const MaterialPtr obstacleLook = toon(s.obstacleColor, 0.03f);
  for (std::size_t i = 0; i < s.obstacles.size(); ++i) {
    const PrototypeObstacle& o = s.obstacles[i];
    GameObject* box = scene.createObject("Obstacle " + std::to_string(i), level->transform());
    // The box is placed by its centre: a height of 2 puts it at y = 1 and its base on the floor.
    box->transform()->setPosition(o.position.at(o.height * 0.5f));
    box->transform()->setRotation(Quaternion::euler(0, o.yaw, 0));
    box->transform()->setLocalScale({o.size.x, o.height, o.size.z});
    box->addComponent<MeshFilter>(cube);
    box->addComponent<MeshRenderer>(obstacleLook);
    box->addComponent<BoxCollider>();
  }

  // Built once the floor and the boxes have colliders, since those are the geometry it gathers; an
  // obstacle added later would not be in this mesh.
  auto* surface = level->addComponent<NavMeshSurface>();
  surface->useGeometry = NavMeshSurface::Geometry::PhysicsColliders;
  // The radius and height repeat those given to each wanderer's agent below; a wider agent than
  // the mesh was built for would cut into obstacles.
  surface->agentRadius = 0.4f;
  surface->agentHeight = 1.5f;
  surface->agentClimb = 0.3f;
  // A failed build is logged and the scene goes on; without mesh data the wanderer loop does not
  // run, and the player is still made.
  if (!surface->buildNavMesh()) Log::error("prototype: no navigation mesh: " + surface->lastBuildError());
  // Shown with N; tinted apart from the paint.
  scene.createObject("NavMesh view")->addComponent<NavMeshDebugView>()->color = {0.95f, 0.35f, 0.55f, 0.4f};

  std::vector<Ref<Transform>> wayPoints;
  for (std::size_t i = 0; i < s.wayPoints.size(); ++i) {
    GameObject* w = scene.createObject("WayPoint " + std::to_string(i));
    w->transform()->setPosition(s.wayPoints[i].at(0));
    wayPoints.push_back(w->transform());
  }

  // The wanderers start near the way points, where the mesh is.
  const MaterialPtr wandererLook = toon(s.wandererColor, 0.03f);
  // A borrowed pointer that is used just in the loop below; the surface holds the data.
  const NavMeshData* mesh = surface->navMeshData().get();
  for (int i = 0; i < s.wanderers && mesh && !wayPoints.empty(); ++i) {
    // Wanderers take the way points in turn: with three points, numbers 0 to 4 start at points 0,
    // 1, 2, 0 and 1. The loop condition rules out an empty list, which would make this a division
    // by zero.
    Vector3 at = wayPoints[static_cast<std::size_t>(i) % wayPoints.size()]->position();
    NavMeshHit hit;
    // Up to 20 random spots within 4 units of the way point are tried, each accepted if the mesh
    // is within 1 unit. If none is, the start falls back to the way point itself.
    for (int tries = 0; tries < 20; ++tries) {
      Vector2 d = Random::insideUnitCircle() * 4.0f;
      if (mesh->samplePosition(at + Vector3(d.x, 0, d.y), hit, 1.0f, NavMesh::allAreas)) break;
    }
    Vector3 start = hit.hit ? hit.position : at;
    Transform* t = character(scene, "Wanderer " + std::to_string(i), start, wandererLook, cylinder, cube);
    auto* agent = t->gameObject()->addComponent<NavMeshAgent>();
    agent->speed = s.wandererSpeed;
    agent->radius = 0.4f;
    agent->height = 1.5f;
    auto* ai = t->gameObject()->addComponent<crowdPainting::aiScript>();
    ai->wayPoints = wayPoints;
    ai->wanderTimer = s.wanderTimer;
    ai->stopDistance = s.stopDistance;
    paint->paintBrushes.push_back(t->find("Brush"));
  }

  // The character: a free body that its velocity moves, with gravity off so it keeps its height,
  // and a solid capsule the size of its body, so it stops at the obstacles (the floor is a mesh,
  // which never pushes). The wanderers keep off them by their navigation mesh.
  Transform* hero = character(scene, "Player", {0, 0, 0}, toon(s.playerColor, 0.04f), cylinder, cube);
  auto* body = hero->gameObject()->addComponent<Rigidbody>();
  body->setUseGravity(false);
  auto* shape = hero->gameObject()->addComponent<CapsuleCollider>();
  // Half the body's width of 0.8; with the height and centre below, the capsule spans from y = 0
  // to 1.2 like the cylinder.
  shape->setRadius(0.4f);
  shape->setHeight(1.2f);
  shape->setCenter({0, 0.6f, 0});
  auto* p = hero->gameObject()->addComponent<crowdPainting::player>();
  p->speed = s.playerSpeed;
  p->rotationSpeed = s.rotationSpeed;
  paint->paintBrushes.push_back(hero->find("Brush"));

  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  cam->fieldOfView = 50;
  cam->backgroundColor = s.background;
  const Vector3 offset{s.cameraOffset[0], s.cameraOffset[1], s.cameraOffset[2]};
  camObj->transform()->setPosition(hero->position() + offset);
  // Looking along the negated offset aims at the player: an offset of (0, 16, -11) looks along (0,
  // -16, 11).
  camObj->transform()->setRotation(Quaternion::lookRotation(-offset));
  auto* follow = camObj->addComponent<crowdPainting::camFollow>();
  follow->target = hero;
  follow->speed = s.cameraSpeed;

  // The screen: the frame-rate label in the top-left corner, and the floating joystick.
  GameObject* ui = scene.createObject("Canvas");
  ui->addComponent<Canvas>();
  Text* text = ui::label("FPS-Text", ui->transform(),
                         ui::Placement{.position = {40, -40}, .size = {420, 90}}.pinnedTo({0, 1}), "", 56,
                         TextAnchor::UpperLeft);
  text->setBold(true);
  text->setOutline(Color(0.1f, 0.1f, 0.15f, 1), 0.3f);
  text->gameObject()->addComponent<crowdPainting::fpsScript>()->FPSLabel = text;

  GameObject* stick = ui::element("Joystick", ui->transform(), ui::stretched());
  // Makes a disc under the joystick and returns its rectangle, which is what the joystick's base
  // and handle take.
  auto circle = [&](const char* name, Vector2 size, Color c) {
    return ui::rectOf(ui::disc(name, stick->transform(), {.size = size}, c)->gameObject());
  };
  auto* joystick = stick->addComponent<OnScreenJoystick>();
  joystick->base = circle("Base", {200, 200}, {1, 1, 1, 0.25f});
  joystick->handle = circle("Handle", {110, 110}, {1, 1, 1, 0.7f});
}

}  // namespace grazers
