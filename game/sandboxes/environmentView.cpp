/*
 * Lays out one environment as a still picture of its level. The camera is sized first from the
 * field's extents, then the floor and field are built from one shared set of looks, and the
 * decoration, pickups, flowers and animals are placed at the positions the content gives.
 */
#include "game/sandboxes/environmentView.h"

#include <algorithm>
#include <cmath>

#include "field/cutter.h"
#include "game/looks/animalModels.h"
#include "game/looks/decorations.h"
#include "game/looks/effects.h"
#include "game/looks/fieldLooks.h"
#include "game/looks/shapes.h"
#include "platform/render/render.h"

namespace grazers {

using namespace platform;

void buildEnvironmentView(Scene& scene, const Content& content, int environment) {
  // An index out of range throws here, before anything is added to the scene; a negative one
  // becomes a huge size_t and throws too.
  const Environment& env = content.environments.at(static_cast<std::size_t>(environment));
  float width = env.columns * env.chunkWidth, depth = env.rows * env.chunkHeight;
  Vector3 centre = env.centre();

  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  cam->backgroundColor = env.background;
  const float pitch = 55;
  camObj->transform()->setRotation(Quaternion::euler(pitch, 0, 0));
  camObj->transform()->setPosition(centre - camObj->transform()->forward() * 80);
  // The whole field and a margin of its surroundings: depth foreshortened by the pitch.
  float halfH = depth * std::sin(pitch * Mathf::deg2Rad) * 0.5f + 3;
  float halfW = width * 0.5f + 3;
  // The size is half the visible height, so the half width is divided by the aspect before
  // comparing. For a field 12 wide and 20 deep at aspect 0.5, halfH is about 11.2 and halfW is 9,
  // which needs 18, so the width decides.
  cam->orthographicSize = std::max(halfH, halfW / cam->aspect());

  FieldLooks looks = fieldLooks(env);
  addFloor(scene, nullptr, env, looks);
  addField(scene, nullptr, env, looks);

  for (const Decoration& d : env.decoration)
    if (GameObject* o =
            scene.instantiate(decorationTemplate(d.kind), d.position.at(0), Quaternion::euler(0, d.yaw, 0)))
      o->transform()->setLocalScale({d.scale, d.scale, d.scale});
  for (const FieldPoint& p : env.diamonds)
    scene.instantiate(diamondLookTemplate(), p.at(1), Quaternion::identity());
  for (const FieldPoint& p : env.shareMarkers)
    scene.instantiate(shareMarkerLookTemplate(), p.at(1), Quaternion::identity());
  // Counts on across trails: after a trail of three flowers, the next begins at variant 3.
  int variant = 0;
  for (const FlowerTrail& t : env.flowerTrails)
    for (const FieldPoint& p : t.flowers)
      scene.instantiate(flowerLookTemplate(variant++), p.at(1), Quaternion::identity());

  std::vector<Template> animals = animalModels(content.motions);
  scene.instantiate(animals[0], env.player.position.at(1), Quaternion::euler(0, env.player.yaw, 0))->name =
      "Player";
  for (std::size_t i = 0; i < env.rivals.size(); ++i) {
    const RivalStart& r = env.rivals[i];
    // Model 0 is the player's, so rivals start from model 1 and wrap round when the models run
    // out.
    scene.instantiate(animals[(i + 1) % animals.size()], r.position.at(1), Quaternion::euler(0, r.yaw, 0))
        ->name = r.name;
  }
}

}  // namespace grazers
